#pragma once
// Sends a firmware image file to the connected instrument and shows how far the transfer has come. The
// upload runs on the dialog's worker; the user cannot stop it (no Cancel, no close box, Enter and Escape
// do nothing). The dialog ends by itself once the upload has returned: OK when it succeeded, Cancel
// otherwise. It shows no result box of its own; a failed upload is reported by the service layer.

#include "ui/setup/CWorkerTickDialog.h"

#include <QString>

#include <atomic>
#include <cstdint>

class CMVesk;
class QLabel;
class QProgressBar;

// Up while a firmware upload runs (raised before its worker starts, lowered after its result is stored):
// one flag for the process, so one upload dialog at a time.
inline std::atomic<bool> FirmwareUploadRunning{false};

class CDlgFirmwareUploadProgressDisplay : public CWorkerTickDialog
{
    Q_OBJECT
public:
    static constexpr int kProgressBar = 1481;
    static constexpr int kByteCountText = 1646;
    static constexpr uint32_t kResultNotRun = 0x80004005;

    CDlgFirmwareUploadProgressDisplay(CMVesk& vesk, const QString& imagePath, QWidget* parent = nullptr);
    ~CDlgFirmwareUploadProgressDisplay() override;

    int exec() override;
    // The upload cannot be stopped: Escape and the close box do nothing.
    void reject() override {}
    uint32_t GetUploadResult() const { return m_uploadResult; }
    // The upload failed and the services have shown why.
    bool FailureShown() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnTick() override;
    void RefreshProgress();
    void Finish();

    CMVesk& m_vesk;
    QString m_imagePath;
    QProgressBar* m_progress;
    QLabel* m_byteCount;
    std::atomic<uint32_t> m_uploadResult{kResultNotRun};
    bool m_finished = false;
};
