#pragma once
// The level set-up popup that turns a fixed water density at the site's latitude and elevation into a
// specific gravity. OK stores density, coordinates, elevation unit and the specific gravity into the
// level record and closes only when every check passes; Cancel changes nothing. Enter does nothing.

#include <QDialog>

#include <memory>

class CLevelConfigurationData_s;
class CLogConfigurationData_s;
class GravityCoordinateFields;
class QLineEdit;

class CDlgWizardLogSetupConversionAdvanced : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 208;
    static constexpr int kTitleLabel = 1786;
    static constexpr int kDensityLabel = 1688;
    static constexpr int kDensityEdit = 1374;
    static constexpr int kDensityUnitLabel = 1689;
    static constexpr int kDensityNote = 1795;
    static constexpr int kLatitudeLabel = 1834;
    static constexpr int kElevationLabel = 1717;
    static constexpr int kGravityNote = 1797;
    static constexpr int kInformationIcon = 1808;

    explicit CDlgWizardLogSetupConversionAdvanced(QWidget* parent = nullptr);
    ~CDlgWizardLogSetupConversionAdvanced() override;

    // The whole log configuration (its level record is edited; its site gives the coordinates).
    void SetWizardConfig(CLogConfigurationData_s* config);
    // A level record alone: the coordinates come from the instrument.
    void SetConfigData(CLevelConfigurationData_s* record);
    int exec() override;

    // OK: checks the entries in order and stores them; false (after its box) keeps the popup open.
    bool StoreEntries();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fill();

    CLevelConfigurationData_s* m_record = nullptr;
    CLogConfigurationData_s* m_config = nullptr;
    QLineEdit* m_density;
    std::unique_ptr<GravityCoordinateFields> m_coordinates;
};
