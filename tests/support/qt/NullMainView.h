/*
 * The constructor registers the object through SetMainView and keeps the pointer that call
 * returned; the destructor hands that pointer back. Nested instances therefore have to end in
 * reverse order of creation. The overrides keep no state and return fixed answers.
 */
#pragma once
// A main view that does nothing, installed for its lifetime: a test derives from it and overrides the
// operations it records or answers.

#include "controls/IMainView.h"

class NullMainView : public IMainView
{
public:
    // A derived test view is not built yet here, so a call arriving during registration would
    // reach these defaults, not its overrides.
    NullMainView() : m_previous(SetMainView(this)) {}
    ~NullMainView() override { SetMainView(m_previous); }
    // A copy's destructor would call SetMainView a second time with the same pointer.
    NullMainView(const NullMainView&) = delete;
    NullMainView& operator=(const NullMainView&) = delete;

    int GetCurrentPanel() const override { return kMyDataPanelIndex; }
    bool SwitchMainPanel(int) override { return false; }
    void ShowItemInMyData(const QString&, const QString&) override {}
    bool OnConnect() override { return false; }
    void Disconnect() override {}
    uint32_t ConnectSelectedConnection() override { return 0; }
    void PostShowMyDataPanel() override {}
    // Stays true even after SetWorkingFolderValid(false), which stores nothing.
    bool IsWorkingFolderValid() const override { return true; }
    void SetWorkingFolderValid(bool) override {}
    void UpdateMyDataPanel(int, int) override {}
    bool FillDashboardSiteCombo() override { return true; }
    void EnableCopyCommand(bool) override {}
    void EnableCutCommand(bool) override {}
    void EnablePasteCommand(bool) override {}
    void EnableDeleteCommand(bool) override {}
    void EnablePrintCommand(bool) override {}
    void EnableExportCsvCommand(bool) override {}
    void EnableExportTextCommand(bool) override {}
    void EnableCommand32776(bool) override {}
    void EnableSaveCommand(bool) override {}
    void EnableNewSiteGroupCommand(bool) override {}
    void EnableNewSiteCommand(bool) override {}
    void EnableNewConnectionCommand(bool) override {}
    void EnablePropertiesCommand(bool) override {}
    void SetLogSelectedFlag(bool) override {}
    void SetMyDataSelectionFlags(int, int) override {}
    void UpdateSiteCommandState() override {}

private:
    // Not owned; it has to outlive this object.
    IMainView* m_previous;
};
