#pragma once
// The default settings of the My Data graphs: how many graphs, their axes and channels.
// The caller hands in a copy of the default graph template and, after OK, takes the edited one back.
// Until its pages are built, the dialog ends at once with Cancel and changes nothing.

#include "sitedb/CGraphStackProperties.h"

#include <QDialog>

class CDlgPopupDefaultGraphParameterSettings : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPopupDefaultGraphParameterSettings(QWidget* parent = nullptr);

    void SetGraphProperties(const CGraphStackProperties& properties) { m_properties = properties; }
    const CGraphStackProperties& GetGraphProperties() const { return m_properties; }

    int exec() override;

private:
    CGraphStackProperties m_properties;
};
