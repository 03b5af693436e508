#pragma once
// The level set-up popup for a dynamic specific gravity: takes the site's latitude and elevation and
// shows the local gravitational factor they give as they are typed. OK (also Enter) stores the
// coordinates, the elevation unit and the factor into the level record and closes only when every
// check passes; the specific gravity stays as it is. Cancel changes nothing.

#include <QDialog>

#include <memory>

class CLevelConfigurationData_s;
class CLogConfigurationData_s;
class GravityCoordinateFields;
class QLineEdit;

class CDlgWizardLogSetupDynamicSpGravity : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 210;
    static constexpr int kPromptLabel = 1458;
    static constexpr int kLatitudeLabel = 1459;
    static constexpr int kElevationLabel = 1460;
    static constexpr int kFactorLabel = 1461;
    static constexpr int kFactorRangeLabel = 1462;
    static constexpr int kDescription = 1463;
    static constexpr int kFactorEdit = 1380;
    static constexpr int kInformationIcon = 1808;

    explicit CDlgWizardLogSetupDynamicSpGravity(QWidget* parent = nullptr);
    ~CDlgWizardLogSetupDynamicSpGravity() override;

    // The whole log configuration (its level record is edited; its site gives the coordinates).
    void SetWizardConfig(CLogConfigurationData_s* config);
    // A level record alone: the coordinates come from the instrument.
    void SetConfigData(CLevelConfigurationData_s* record);
    int exec() override;

    // OK: checks the entries in order and stores them; false (after its box) keeps the popup open.
    bool StoreEntries();
    // Shows the factor of the typed coordinates.
    void RecalculateFactor();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CLevelConfigurationData_s* m_record = nullptr;
    CLogConfigurationData_s* m_config = nullptr;
    QLineEdit* m_factor;
    std::unique_ptr<GravityCoordinateFields> m_coordinates;
};
