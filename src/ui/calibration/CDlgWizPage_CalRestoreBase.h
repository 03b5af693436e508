#pragma once
// The first page of a calibration wizard that can restore the sensor's factory calibration instead:
// while "Restore factory calibration" is ticked the engine is asked to restore, Back and Next are off
// and Finish is on; Finish asks before restoring.

#include "ui/calibration/CDlgWizPage_CalBase.h"

#include <QString>

#include <cstdint>
#include <functional>

class QBoxLayout;
class QCheckBox;

class CDlgWizPage_CalRestoreBase : public CDlgWizPage_CalBase
{
    Q_OBJECT

public:
    static constexpr int kRestoreBox = 2168;

    bool QueryFinish() override;
    void OnRestoreClicked();

protected:
    // What the page's engine is told of the box and asked on Finish.
    struct RestoreEngine
    {
        std::function<void(bool)> request;
        std::function<bool()> requested;
        std::function<uint32_t()> restore;
    };
    template <class Engine> static RestoreEngine RestoreOf(Engine& engine)
    {
        return {[&engine](bool restore) { engine.SetRestoreRequested(restore); },
                [&engine] { return engine.IsRestoreRequested(); },
                [&engine] { return engine.RestoreDefaults(); }};
    }

    // The sensor is named in the question ("the conductivity sensor").
    CDlgWizPage_CalRestoreBase(CDlgWizFrame_Cal& frame, const QString& title, int backgroundBitmap,
                               RestoreEngine engine, const QString& sensorName);

    // Adds the box to the page's layout.
    void AddRestoreBox(QBoxLayout* layout);
    bool IsRestoreTicked() const;
    // On activation, after ShowSetupPageButtons: the engine told of the box, and Finish on while it is
    // ticked.
    void ShowRestoreChoice();

private:
    RestoreEngine m_restoreEngine;
    QString m_sensorName;
    QCheckBox* m_restore = nullptr;
};
