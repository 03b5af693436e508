/*
 * Keeps the installed view in one plain, unowned pointer, so whoever installs a view must remove
 * it before destroying it.
 */
#include "controls/IMainView.h"

namespace {
IMainView* g_mainView = nullptr;
}

IMainView* SetMainView(IMainView* view)
{
    IMainView* previous = g_mainView;
    g_mainView = view;
    return previous;
}

IMainView* GetMainView()
{
    return g_mainView;
}

CMVesk* GetMainViewVesk()
{
    IMainView* view = GetMainView();
    return view ? view->GetVesk() : nullptr;
}
