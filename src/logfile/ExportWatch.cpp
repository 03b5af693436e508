/*
 * Keeps the calling thread's current watch in a thread-local pointer, which nested scopes set and
 * put back and a data line is counted through.
 */
#include "logfile/ExportWatch.h"

namespace {

thread_local ExportWatch* t_watch = nullptr;

} // namespace

ExportWatch::Scope::Scope(ExportWatch& watch) : m_previous(t_watch)
{
    t_watch = &watch;
}

ExportWatch::Scope::~Scope()
{
    t_watch = m_previous;
}

bool ExportWatch::NoteDataLine()
{
    ExportWatch* watch = t_watch;
    if (watch == nullptr) {
        return true;
    }
    watch->m_lines.fetch_add(1, std::memory_order_relaxed);
    return !watch->StopRequested();
}
