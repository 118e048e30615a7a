/*
 * Holds the application object, which the process has one of at a time: its constructor publishes
 * it through a global pointer that the free functions read, and its destructor withdraws it after
 * stopping the mixer, the pools and the text library. The main window is a second global that is
 * readable only while an application exists, and every window registers itself in a static list.
 * StartUp opens the resource file, its string table and the file's second opening. Notify passes a
 * message from the application to the hub's listeners and then to the main window's root widget.
 * OnHeartbeat does each tick's cursor, sound, painting, application and window work, and the two
 * CreateMainWindow forms share MakeMainWindow.
 */
#include "toolkit/core/CAppBase.h"

#include <cassert>
#include <new>
#include <vector>

#include "platform/Kernel.h"
#include "toolkit/core/CAppWindow.h"
#include "toolkit/core/CWindowBase.h"
#include "toolkit/core/FileOperations.h"
#include "toolkit/core/FileProbes.h"
#include "toolkit/core/IRootWidget.h"
#include "toolkit/core/SineTable.h"
#include "toolkit/core/TextLibraryHooks.h"
#include "toolkit/core/tCProgress.h"
#include "toolkit/core/tCResourceObject.h"

namespace {

// Set by the constructor and cleared last by the destructor; every free function below answers
// empty or null while it is null.
CAppBase* gApplication = nullptr;
// Read only through GetMainWindow, which hides it while no application exists, so a window pointer
// left from an application's life is not handed out afterwards.
CWindowBase* gMainWindow = nullptr;

tCArray<CWindowBase*>& WindowList()
{
    // A function-local static is made on first use, so a window that registers during static
    // initialisation still finds the list.
    static tCArray<CWindowBase*> windows;
    return windows;
}

// The folder of the executable with its trailing separator. The path is asked for whole: a
// program folder cut at 260 units would hide the resources.
tCString ExecutableFolder()
{
    std::vector<char16_t> buffer(4096);
    const w32::DWORD length = w32::GetModuleFileNameW(nullptr, buffer.data(), w32::DWORD(buffer.size()));
    // 0 is failure, and a length that fills the buffer means the path was cut; either gives an
    // empty folder.
    if (length == 0 || length >= buffer.size())
        return tCString(u"");
    std::u16string_view path(buffer.data(), length);
    const size_t slash = path.rfind(u'/');
    // Cut after the last '/': "/a/b/prog" gives "/a/b/"; a path without a '/' gives "".
    return tCString(slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash + 1));
}

}  // namespace

CAppBase* GetApplication()
{
    return gApplication;
}

tCString ApplicationText(uint32_t id, int32_t alternative)
{
    tCString text;
    if (gApplication)
        gApplication->GetString(text, id, alternative);
    return text;
}

tCString ApplicationTextOrEmpty(uint32_t id)
{
    tCString text = ApplicationText(id);
    // "%%12" becomes ""; a lone "%" or an ordinary text is kept as it is.
    if (text.GetLength() >= 2 && text.GetAt(0) == u'%' && text.GetAt(1) == u'%')
        return tCString(u"");
    return text;
}

CWindowBase* GetMainWindow()
{
    return gApplication ? gMainWindow : nullptr;
}

tCString GetBaseFolder(uint32_t selector)
{
    if (!gApplication)
        return tCString(u"");
    // The second base folder starts out equal to the program folder (see the constructor).
    return selector == 0 ? gApplication->GetProgramFolder() : gApplication->GetSecondBaseFolder();
}

CAppBase::CAppBase()
{
    // At most one application object may exist at a time; debug builds check it here.
    assert(!gApplication);
    gApplication = this;
    SetErrorBoxHost(this);
    BuildSineTable();
    // The hooks may lack a start function, in which case nothing is started.
    if (const tTextLibraryHooks hooks = GetTextLibraryHooks(); hooks.start)
        hooks.start();
    m_programFolder = ExecutableFolder();
    m_secondBaseFolder = m_programFolder;
}

CAppBase::~CAppBase()
{
    // The order matters: the mixer stops before anything it plays is freed, the pools are emptied
    // before the text library stops, and the global is cleared last so that teardown still finds
    // the application.
    if (m_soundMixer)
        m_soundMixer->StopAll();
    // Pooled fonts let go of the font library before it stops.
    for (CResourcePool& pool : m_pools)
        pool.DeleteAll();
    if (const tTextLibraryHooks hooks = GetTextLibraryHooks(); hooks.stop)
        hooks.stop();
    m_stringTable.Clear();
    m_resourceDirectory.Clear();
    m_secondResourceDirectory.Clear();
    if (m_tabletInput)
        m_tabletInput->Close();
    m_tabletInput.reset();
    m_soundMixer.reset();
    // Released only if this object is still the host, so a host set since is kept.
    if (GetErrorBoxHost() == this)
        SetErrorBoxHost(nullptr);
    gApplication = nullptr;
}

void CAppBase::Quit()
{
    m_quit = true;
}

tResult CAppBase::OnCloseRequest()
{
    // kResHandled (2) lets the main window close.
    return kResHandled;
}

IRootWidget* CAppBase::MainRoot()
{
    CWindowBase* window = GetMainWindow();
    return window ? window->GetRootWidget() : nullptr;
}

void CAppBase::PushSystemCursor()
{
    // Pushes do not nest: a second push before a pop does nothing, so one pop restores the state
    // from before the first push.
    if (m_cursorPushed)
        return;
    m_savedSystemCursor = m_systemCursorShown;
    // Read before the system cursor is shown, because the backdrop cursor counts as shown only
    // while the system cursor is hidden.
    m_savedBackdropCursor = IsBackdropCursorShown();
    m_cursorPushed = true;
    if (!m_systemCursorShown)
        ShowSystemCursor();
}

void CAppBase::PopSystemCursor()
{
    if (!m_cursorPushed)
        return;
    m_cursorPushed = false;
    // When neither cursor was shown before the push, nothing changes here and the system cursor
    // stays shown.
    if (m_savedSystemCursor)
        ShowSystemCursor();
    else if (m_savedBackdropCursor)
        ShowBackdropCursor();
}

void CAppBase::HideCursors()
{
    HideSystemCursor();
    HideBackdropCursor();
}

void CAppBase::HideBackdropCursor()
{
    if (IRootWidget* root = MainRoot())
        root->HideCursor();
}

void CAppBase::ShowBackdropCursor()
{
    IRootWidget* root = MainRoot();
    if (!root)
        return;
    // Without a root nothing happens; otherwise the pointer is hidden first, so only one cursor
    // shows at a time.
    HideSystemCursor();
    root->ShowCursor();
}

bool CAppBase::IsBackdropCursorShown()
{
    IRootWidget* root = MainRoot();
    return root && root->IsCursorShown() && !m_systemCursorShown;
}

void CAppBase::TrackBackdropCursor()
{
    IRootWidget* root = MainRoot();
    // StopCursorTracking turns this off until StartCursorTracking turns it on again.
    if (root && m_cursorTracking)
        root->TrackCursorWidget();
}

tResult CAppBase::RunHeartbeat()
{
    const tResult result = OnHeartbeat(0);
    // Success answers such as 2 become kResOk; failures pass through unchanged.
    return IsSuccess(result) ? kResOk : result;
}

tResult CAppBase::OpenFiles(tCStringArray)
{
    return kResOk;
}

tResult CAppBase::Notify(uint32_t message, tMsgArg a, tMsgArg b)
{
    if (message == kMsgProgressCreated)
        m_busy.Begin(FromMsgArg<tCProgress>(a));
    const tResult answer = PassNotification(message, a, b);
    // The hold ends once the listeners have heard of the end: the panes are gone by then.
    if (message == kMsgProgressDestroyed)
        m_busy.End(FromMsgArg<tCProgress>(a));
    return answer;
}

tResult CAppBase::PassNotification(uint32_t message, tMsgArg a, tMsgArg b)
{
    TK_TRY(OnNotify(message, a, b));
    TK_TRY(BroadcastToListeners(message, a, b));
    IRootWidget* root = MainRoot();
    // The last receiver is the main window's root; with no main window or no root the chain ends
    // with kResOk.
    return root ? root->BroadcastMessage(message, a, b) : kResOk;
}

tResult CAppBase::AddListener(tCCmdTarget* listener)
{
    return m_hub.AddListener(listener);
}

void CAppBase::RemoveListener(tCCmdTarget* listener)
{
    m_hub.RemoveListener(listener);
}

tResult CAppBase::BroadcastToListeners(uint32_t message, tMsgArg a, tMsgArg b)
{
    return m_hub.OnNotify(message, a, b);
}

tResult CAppBase::StartUp()
{
    // With the defaults the resource file's name is "Resources:system.trf".
    const tCString folder = m_resourceFolderName.Concat(tCString(u":"));
    // Without a resource file the run goes on as one without a Resources folder, which is legal:
    // every resource look-up then fails.
    if (OpenFileByName(&m_resourceFile, folder.Concat(m_resourceFileName), tCFile::kAccessRead) != kResOk)
        return kResOk;
    TK_TRY(m_resourceDirectory.Read(&m_resourceFile));
    const tCString stringTable = folder.Concat(m_stringTableFileName);
    if (NamedFileExists(stringTable, 0))
        TK_TRY(m_stringTable.LoadFromFile(stringTable));
    // An empty second name falls back to the first, so the same file is opened twice with a
    // directory for each opening; failing to open it the second time is not reported.
    if (m_secondResourceFileName.IsEmpty())
        m_secondResourceFileName = m_resourceFileName;
    if (OpenFileByName(&m_secondResourceFile, folder.Concat(m_secondResourceFileName), tCFile::kAccessRead) == kResOk)
        TK_TRY(m_secondResourceDirectory.Read(&m_secondResourceFile));
    return kResOk;
}

tResult CAppBase::AddResourceToPool(int32_t pool, tCResourceObject* object)
{
    // Pool numbers 0 to 5 only; an out-of-range pool or a null object gives kResBadParam.
    if (pool < 0 || pool >= kResourcePoolCount || !object)
        return kResBadParam;
    return m_pools[pool].Add(object);
}

template <typename Find>
tCResourceObject* CAppBase::FindInPools(int32_t pool, Find find) const
{
    if (pool == kAllPoolsButFonts) {
        // Pools 0 to 4 are searched in order and the first hit wins; the font pool, 5, is left
        // out. Any other out-of-range number finds nothing.
        for (int32_t i = 0; i < kFontPool; ++i)
            if (tCResourceObject* found = find(m_pools[i]))
                return found;
        return nullptr;
    }
    return (pool >= 0 && pool < kResourcePoolCount) ? find(m_pools[pool]) : nullptr;
}

tCResourceObject* CAppBase::FindResourceByName(int32_t pool, const tCString& name) const
{
    return FindInPools(pool, [&](const CResourcePool& members) { return members.FindByName(name); });
}

tCResourceObject* CAppBase::FindResourceById(int32_t pool, uint32_t id) const
{
    return FindInPools(pool, [&](const CResourcePool& members) { return members.FindById(id); });
}

tCString& CAppBase::GetString(tCString& out, uint32_t id, int32_t alternative) const
{
    return m_stringTable.GetString(out, id, alternative);
}

tResult CAppBase::ReportError(tResult, tCString)
{
    return kResOk;
}

template <typename Call>
tResult CAppBase::ForEachWindow(Call call)
{
    // Iterates a copy, so windows that are added or removed by a call do not disturb the pass. A
    // window added during the pass waits for the next pass.
    std::vector<CWindowBase*> snapshot(WindowList().begin(), WindowList().end());
    for (CWindowBase* window : snapshot) {
        if (WindowList().IndexOf(window) < 0)
            continue;
        TK_TRY(call(window));
    }
    return kResOk;
}

void CAppBase::PaintWaitingWindows()
{
    // Every listed window paints, not only the main one, but only while an application has a main
    // window.
    if (IsPaintPending() && GetMainWindow()) {
        ForEachWindow([](CWindowBase* window) {
            window->OnPaint();
            return kResOk;
        });
    }
}

tResult CAppBase::OnHeartbeat(tMsgArg)
{
    TrackBackdropCursor();
    ++m_tickCount;
    // Every 256th tick (256, 512, ...), when the low 8 bits of the count are zero; the 32-bit
    // count wraps to 0 and carries on.
    if ((m_tickCount & 0xFF) == 0 && m_soundMixer)
        m_soundMixer->RemoveFinished();
    PaintWaitingWindows();
    // After Quit the cursor, sound and painting work still runs, but OnTick and the windows'
    // heartbeats do not.
    if (m_quit)
        return kResOk;
    if (!m_active)
        return kResHandled;
    TK_TRY(OnTick());
    // Without a main window, the windows' heartbeats are skipped.
    if (!GetMainWindow())
        return kResOk;
    return ForEachWindow([](CWindowBase* window) { return window->Heartbeat(); });
}

tResult CAppBase::SetUpApplication(tCString)
{
    return kResOk;
}

tResult CAppBase::OnExit()
{
    return kResOk;
}

tResult CAppBase::OnTick()
{
    return kResOk;
}

CAppWindow* CAppBase::CreateAppWindow()
{
    // nothrow turns an allocation failure into null, which MakeMainWindow reports as kResNoMemory.
    return new (std::nothrow) CAppWindow;
}

template <typename Create>
tResult CAppBase::MakeMainWindow(IRootWidget* root, const char* title, int32_t coverFlag, Create create)
{
    CAppWindow* window = CreateAppWindow();
    if (!window) {
        // The caller handed the root over, so it is deleted here when no window exists to own it.
        delete root;
        return kResNoMemory;
    }
    // The window procedure needs the main window before the system window exists.
    SetMainWindow(window);
    if (!coverFlag)
        window->SetMonitorFlag(1);
    const tCString caption = title ? tCString::FromAnsi(title) : root->GetResourceName();
    window->SetRootWidget(root);
    if (!create(window, caption))
        return kResFailure;
    // The interface is built only after the system window exists, and the root is marked ready
    // only once the build has succeeded.
    const tResult built = root->BuildInterface();
    if (built != kResOk)
        return built;
    root->SetReady();
    return window->Show(1);
}

tResult CAppBase::CreateMainWindowAt(IRootWidget* root, int32_t iconId, uint32_t options, float sizeX, float sizeY,
                                     float positionX, float positionY, const char* title, int32_t coverFlag)
{
    return MakeMainWindow(root, title, coverFlag, [&](CAppWindow* window, const tCString& caption) {
        return window->CreateRelative(options, tCFPoint{sizeX, sizeY}, tCFPoint{positionX, positionY}, caption,
                                      iconId);
    });
}

tResult CAppBase::CreateMainWindow(IRootWidget* root, int32_t iconId, int32_t width, int32_t height, const char* title,
                                   int32_t coverFlag)
{
    // Only when both are 0; a single 0 is passed on as given. Layout sizes are truncated, so 640.7
    // gives 640.
    if (width == 0 && height == 0) {
        float layoutWidth = 0, layoutHeight = 0;
        root->GetLayoutSize(&layoutWidth, &layoutHeight);
        width = int32_t(layoutWidth);
        height = int32_t(layoutHeight);
    }
    return MakeMainWindow(root, title, coverFlag, [&](CAppWindow* window, const tCString& caption) {
        return window->Create(width, height, caption, iconId);
    });
}

tResult CAppBase::CreateTabletInput()
{
    // Never makes a second input; without a factory it answers kResOk and leaves no pen source.
    if (m_tabletInput || !m_tabletInputFactory)
        return kResOk;
    m_tabletInput.reset(m_tabletInputFactory());
    if (!m_tabletInput)
        return kResNoMemory;
    return m_tabletInput->OpenTabletContext();
}

tResult CAppBase::RegisterWindow(CWindowBase* window, int32_t add)
{
    tCArray<CWindowBase*>& windows = WindowList();
    if (add)
        return windows.Add(window) == kResOk ? kResOk : kResNoMemory;
    // Walks backwards so that RemoveAt does not shift entries not yet visited, and removes every
    // copy of the window.
    for (int32_t i = windows.GetCount() - 1; i >= 0; --i)
        if (windows[i] == window)
            windows.RemoveAt(i);
    return kResOk;
}

void CAppBase::SetMainWindow(CWindowBase* window)
{
    // Sets the pointer even while no application exists; GetMainWindow hides it until one does.
    gMainWindow = window;
}

void CAppBase::ForgetMainWindow(CWindowBase* window)
{
    // A window that is not the main one leaves the main window as it is.
    if (gMainWindow == window)
        gMainWindow = nullptr;
}

void CAppBase::SetSoundMixer(ISoundMixer* mixer)
{
    // reset deletes any previous mixer.
    m_soundMixer.reset(mixer);
}
