/*
 * Saves the canvas as an image file. It asks for a path when none is given, and turns down any
 * type outside the image range with an error report. It then writes through a safe-save writer and
 * commits the file through RunAside while a progress display is up.
 */
#include "paint/engine/CanvasImageExport.h"

#include "paint/engine/CCanvas.h"
#include "paint/engine/EngineResources.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/CSafeFileWriter.h"
#include "toolkit/core/FileDialogs.h"
#include "toolkit/core/FileTypes.h"
#include "toolkit/core/WorkAside.h"
#include "toolkit/core/tCFPath.h"
#include "toolkit/core/tCFTypeList.h"
#include "toolkit/core/tCProgress.h"

namespace {

// Relies on the image file types lying in one contiguous range, from kFileTypeBmp to kFileTypePsd.
bool IsImageFormat(uint32_t type) { return type >= kFileTypeBmp && type <= kFileTypePsd; }

void ReportBadType()
{
    CAppBase* application = GetApplication();
    if (!application)
        return;
    tCString text;
    GetEngineText(kStrExportFailed, text);
    // The report is all the user can be told; what the box answers changes nothing.
    (void)application->ReportError(kResBadParam, text);
}

}  // namespace

tResult ExportCanvasImage(CCanvas* canvas, tCFPath& path)
{
    if (!canvas)
        return kResOk;
    tCFTypeList types;
    TK_TRY(types.AddTypeGroup(kFileTypeImageGroup));
    if (path.GetText().IsEmpty()) {
        const tResult asked = AskSavePath(path, &types);
        // kResHandled from the dialog ends the export as done, not as a failure.
        if (asked == kResHandled)
            return kResOk;
        TK_TRY(asked);
        NoteWorkFile(path);
    }
    const uint32_t format = path.GetFileType();
    // A type outside the image range is reported to the user, and the export still returns kResOk.
    if (!IsImageFormat(format)) {
        ReportBadType();
        return kResOk;
    }
    CSafeFileWriter writer;
    const tResult opened = OpenFileForSafeSave(&writer, path, &types);
    if (opened == kResHandled)
        return kResOk;
    TK_TRY(opened);
    // The image's file reaches the disk under the export's progress too, while the window answers.
    tCString title;
    GetEngineText(kStrSavingProgress, title);
    // The progress display stays alive until the function returns, covering both the export and
    // the commit.
    const tCProgress progress(0, title, 0);
    TK_TRY(canvas->ExportImage(&writer.GetFile(), format));
    return RunAside([&writer] { return writer.Commit(); });
}
