/*
 * Begin and End keep a stack of live progress objects: the first Begin records the thread and the
 * start time, and the last End releases the busy hold. Answer, called repeatedly during the work,
 * acts only on that thread and only when its timing is due.
 */
#include "toolkit/core/CBusyAnswer.h"

#include <algorithm>
#include <cmath>

#include "platform/Kernel.h"
#include "toolkit/core/CAppBase.h"
#include "toolkit/core/tCProgress.h"

void CBusyAnswer::Begin(tCProgress* progress)
{
    if (!progress)
        return;
    if (m_live.empty()) {
        m_thread = w32::GetCurrentThreadId();
        m_start = w32::timeGetTime();
        m_answered = false;
    }
    m_live.push_back(progress);
}

void CBusyAnswer::End(tCProgress* progress)
{
    const auto it = std::find(m_live.begin(), m_live.end(), progress);
    if (it == m_live.end())
        return;
    m_live.erase(it);
    if (m_live.empty())
        m_hold.reset();
}

void CBusyAnswer::Answer(CAppBase& app)
{
    // m_answering stops a call made while Notify runs from answering again.
    if (m_live.empty() || m_answering || w32::GetCurrentThreadId() != m_thread)
        return;
    const uint32_t now = w32::timeGetTime();
    // Unsigned subtraction keeps these intervals right when timeGetTime wraps.
    if (now - m_start < kAnswerAfterMs || (m_answered && now - m_lastAnswer < kAnswerEveryMs))
        return;
    m_answering = true;
    m_answered = true;
    m_lastAnswer = now;
    if (!m_hold)
        m_hold = w32::HoldWhileBusy();
    if (m_hold)
        m_hold->Answer();
    // As the progress itself, one that is done or cancelled (fraction 1 or -1) reports no more.
    const tCProgress* latest = m_live.back();
    if (const float fraction = latest->GetFraction(); fraction >= 0.0f && fraction < 1.0f)
        (void)app.Notify(kMsgProgressUpdate, ToMsgArg(latest), tMsgArg(std::lround(double(fraction) * 16777215.0)));
    m_answering = false;
}
