/*
 * Wraps a QCustomPlot behind channel and axis numbers. AddPoint stores a point in the channel's
 * own queues and, while keys arrive in order, in the drawn graph too; once the order breaks, the
 * channel is flagged and SyncChannelData rebuilds the graph before the next replot. Setters end in
 * Changed, which queues a replot unless a BeginUpdate batch is open. Callers give dates as OLE
 * days while the plot counts seconds from 1970, so values pass through the conversions of
 * AxisState, ToKey and FromKey. Channels find their Y axis by name and stay hidden without one.
 */
#include "controls/CiPlotX.h"

#include "controls/IPromptSink.h"
#include "controls/ImageBufferedPlot.h"
#include "controls/PlotTexts.h"
#include "controls/SampledGraph.h"
#include "foundation/CWideString.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPrinter>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// OLE day 25569 is 1970-01-01; the date axes count seconds from there.
constexpr double kUnixEpochDay = 25569.0;
constexpr double kSecondsPerDay = 86400.0;
// Given as a grid axis name, this matches every axis of that direction in ApplyGrid.
const QString kAllAxes = QStringLiteral("<ALL>");

// Axis numbers are texts for people: the plot's locale writes ".", the language may want another sign.
QString WithLanguageDecimalSign(QString label, const QLocale& locale)
{
    const QChar sign(GetCrtDecimalSeparator());
    const QString written = locale.decimalPoint();
    // With "." written by the locale and "," as the wanted sign, "12.5" becomes "12,5". A locale
    // whose decimal point is not a single character leaves the label alone.
    if (written.size() == 1 && written.front() != sign) {
        label.replace(written.front(), sign);
    }
    return label;
}

// The labels of the ticks an axis showed last, each kept with everything it was made from, so that a
// replot that moves the axis by less than the distance of two ticks writes no label again.
class TickLabelMemo
{
public:
    // Make runs when no entry fits. The tick is compared exactly: one that differs by a rounding
    // error costs a new label but cannot fetch a wrong one.
    template <class Make>
    QString Find(double tick, const QLocale& locale, QChar format, int precision, const QString& pattern,
                 QChar sign, const Make& make)
    {
        for (const Entry& entry : m_entries) {
            if (entry.tick == tick && entry.format == format && entry.precision == precision &&
                entry.sign == sign && entry.pattern == pattern && entry.locale == locale) {
                return entry.label;
            }
        }
        // The entry made longest ago leaves first; being found does not renew an entry.
        if (m_entries.size() >= kKept) {
            m_entries.erase(m_entries.begin());
        }
        m_entries.push_back(Entry{tick, locale, format, precision, pattern, sign, make()});
        return m_entries.back().label;
    }

private:
    static constexpr size_t kKept = 40; // more than the ticks and sub-tick labels of any axis
    struct Entry
    {
        double tick;
        QLocale locale;
        QChar format;
        int precision;
        QString pattern;
        QChar sign;
        QString label;
    };
    std::vector<Entry> m_entries;
};

// The room the labels of an X axis have, in pixels, as the plot was last laid out (0: not known yet):
// the axis's length and the width of its widest label with the gap beside it.
struct TickRoom
{
    int length = 0;
    int label = 0;

    // The ticks whose labels stand that far apart: the multiples of the step's smallest multiple that
    // leaves them room, so that a narrow plot (a large desktop scale) never runs its labels together.
    QVector<double> Thin(const QVector<double>& ticks, double step, const QCPRange& range) const
    {
        // Before the first layout the sizes are still 0, and the ticks pass unthinned.
        if (length <= 0 || label <= 0 || step <= 0 || range.size() <= 0 || ticks.size() < 2) {
            return ticks;
        }
        // Pixels between neighbouring ticks. A step of 2 on a range of 20 that is 400 pixels long
        // gives 40; labels that need 90 then give ceil(90 / 40) = 3, so the ticks at 0, 6, 12 and
        // 18 stay.
        const double apart = step / range.size() * length;
        const auto every = static_cast<qint64>(std::ceil(label / apart));
        if (every <= 1) {
            return ticks;
        }
        QVector<double> kept;
        for (const double tick : ticks) {
            // Ticks are chosen by their multiple of the step, not by their place in the list, so
            // the same ones stay labelled while the axis scrolls. Negative multiples work too, as
            // a remainder of 0 has no sign.
            if (static_cast<qint64>(std::llround(tick / step)) % every == 0) {
                kept.append(tick);
            }
        }
        return kept;
    }
};

// The tickers expose the label they draw, so that callers see what the axis shows.
class NumberTicker : public QCPAxisTicker
{
public:
    QString Label(double value, const QLocale& locale, QChar format, int precision)
    {
        return getTickLabel(value, locale, format, precision);
    }
    // Set on X axes: the owner's tick-label handler.
    std::function<void(double value, QString& label)> custom;
    // Written by MeasureTickRoom before the layout and corrected by FitTicksToLayout after it. On
    // a Y axis it stays 0, which turns the thinning off.
    TickRoom room;

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override
    {
        return room.Thin(QCPAxisTicker::createTickVector(tickStep, range), tickStep, range);
    }
    QString getTickLabel(double tick, const QLocale& locale, QChar format, int precision) override
    {
        // Kept as a function, so that a label found in the memo is not formatted first.
        const auto make = [&] {
            return WithLanguageDecimalSign(QCPAxisTicker::getTickLabel(tick, locale, format, precision),
                                           locale);
        };
        if (!custom) {
            // The decimal sign is part of what the memo compares, so a change of it makes the
            // labels anew.
            const QChar sign(GetCrtDecimalSeparator());
            return m_labels.Find(tick, locale, format, precision, QString(), sign, make);
        }
        // The owner's handler may answer differently from one replot to the next.
        QString label = make();
        // The handler receives the finished default label and may replace it in place.
        custom(tick, label);
        return label;
    }

private:
    TickLabelMemo m_labels;
};

// Labels of a logarithmic axis: they get the language's decimal sign, but are neither thinned nor
// remembered.
class DecadeTicker : public QCPAxisTickerLog
{
protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar format, int precision) override
    {
        return WithLanguageDecimalSign(QCPAxisTickerLog::getTickLabel(tick, locale, format, precision), locale);
    }
};

// Labels of a date axis, whose ticks are seconds from 1970. They are thinned like the numbers and
// remembered under the date pattern.
class DateTimeTicker : public QCPAxisTickerDateTime
{
public:
    DateTimeTicker() { setDateTimeSpec(Qt::UTC); }
    // The format letter and the precision are placeholders that getTickLabel ignores for dates.
    QString Label(double key, const QLocale& locale) { return getTickLabel(key, locale, QChar('g'), 0); }
    TickRoom room;

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override
    {
        return room.Thin(QCPAxisTickerDateTime::createTickVector(tickStep, range), tickStep, range);
    }
    // Keys are UTC seconds: made as UTC, a label asks the C library's zone nothing (each local-time
    // step of the base class runs tzset, a file check, twice a label on every replot).
    QString getTickLabel(double tick, const QLocale& locale, QChar /*format*/, int /*precision*/) override
    {
        // The pattern takes part in the comparison, so a new date format finds no old label; the
        // unused number settings are passed as constants.
        return m_labels.Find(tick, locale, QChar(), 0, dateTimeFormat(), QChar(), [&] {
            return locale.toString(QDateTime::fromMSecsSinceEpoch(qint64(tick * 1000.0), Qt::UTC),
                                   dateTimeFormat());
        });
    }

private:
    TickLabelMemo m_labels;
};

// The control's date and time notation as a QDateTime pattern.
QString ToQtDateTimeFormat(QString format)
{
    // "DD.MM.YYYY hh:mm" becomes "dd.MM.yyyy hh:mm". The letter M is left in its case, because Qt
    // reads MM as the month and mm as the minutes.
    format.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    format.replace(QStringLiteral("AM/PM"), QStringLiteral("AP"));
    format.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    format.replace(QChar('Y'), QChar('y'));
    format.replace(QChar('D'), QChar('d'));
    return format;
}

int ButtonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return CiPlotX::kLeftButton;
    case Qt::RightButton:
        return CiPlotX::kRightButton;
    case Qt::MiddleButton:
        return CiPlotX::kMiddleButton;
    // Further mouse buttons are still reported to the owner, with code 0.
    default:
        return 0;
    }
}

int ShiftCode(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? CiPlotX::kShiftKey : 0) |
           (modifiers & Qt::ControlModifier ? CiPlotX::kControlKey : 0) |
           (modifiers & Qt::AltModifier ? CiPlotX::kAltKey : 0);
}

} // namespace

// One X or Y axis with its settings and its label makers. The drawn axis works in keys, which are
// seconds from 1970 in date mode, while callers use days; the four conversions stand between the
// two and change nothing for a number axis.
struct CiPlotX::AxisState
{
    QCPAxis* axis = nullptr;
    QString name;
    LabelKind labelKind = LabelKind::Numbers;
    QString format;
    bool grid = false;
    // The three tickers live as long as the axis and ApplyTicker picks one of them, so the date
    // format and the label handler survive a change of the label kind.
    QSharedPointer<NumberTicker> numbers = QSharedPointer<NumberTicker>::create();
    QSharedPointer<DateTimeTicker> dates = QSharedPointer<DateTimeTicker>::create();
    QSharedPointer<QCPAxisTickerLog> decades = QSharedPointer<DecadeTicker>::create();
    bool logarithmic = false;

    bool ShowsDates() const { return labelKind == LabelKind::DateTime; }
    // For lengths such as a span: a day is 86400 seconds, with no epoch involved. Positions need
    // the pair below, which also shifts by the epoch.
    double ToAxisUnits(double value) const { return ShowsDates() ? value / kSecondsPerDay : value; }
    double FromAxisUnits(double value) const { return ShowsDates() ? value * kSecondsPerDay : value; }
    double ToAxisPosition(double key) const
    {
        // Second 129600 is day 129600 / 86400 + 25569 = 25570.5, noon on 1970-01-02.
        return ShowsDates() ? key / kSecondsPerDay + kUnixEpochDay : key;
    }
    double FromAxisPosition(double value) const
    {
        return ShowsDates() ? (value - kUnixEpochDay) * kSecondsPerDay : value;
    }
};

// A channel's points in the order they came, with the running extremes of their y values kept as
// monotonic queues, so that adding and dropping points never rescans the data.
struct CiPlotX::Channel
{
    // Belongs to the plot; removeGraph deletes it, so no other pointer to it may outlive that
    // call.
    SampledGraph* graph = nullptr;
    QString name;
    QString title;
    QString yAxisName;
    bool visible = true;
    bool inLegend = true;
    // Greatest number of points kept, the newest ones; 0 sets no limit.
    int limit = 0;
    // Keys and values run in parallel: point i is the i-th entry of both. They keep the order of
    // arrival, which need not be the order of the keys.
    std::deque<double> keys;
    std::deque<double> values;
    uint64_t firstSerial = 0; // serial number of point 0
    // Pairs of serial number and y value, with the values rising from front to back, so the front
    // is the smallest y now held. In maxima they fall, and the front is the largest.
    std::deque<std::pair<uint64_t, double>> minima;
    std::deque<std::pair<uint64_t, double>> maxima;
    // Points left the order of increasing keys: the drawing data is rebuilt before the next replot.
    bool redraw = false;

    // Serial numbers stay with a point while its index shrinks as older points are dropped, so the
    // queues can tell whose extreme they hold.
    uint64_t NextSerial() const { return firstSerial + keys.size(); }

    void Append(double key, double value)
    {
        const uint64_t serial = NextSerial();
        keys.push_back(key);
        values.push_back(value);
        // A NaN keeps its place among the points but stays out of the extremes, where its
        // comparisons, being false, would break the order of the queues.
        if (std::isnan(value)) {
            return;
        }
        // Earlier values that are not smaller leave: they are dropped before the new one and so
        // can never be the minimum again. After 5, 3, 4 minima holds 3, 4 and maxima holds 5, 4;
        // when the 5 is dropped, the maximum is 4 without a search.
        while (!minima.empty() && minima.back().second >= value) {
            minima.pop_back();
        }
        minima.emplace_back(serial, value);
        while (!maxima.empty() && maxima.back().second <= value) {
            maxima.pop_back();
        }
        maxima.emplace_back(serial, value);
    }

    // Needs at least one point; both callers make sure by first comparing the count with a limit
    // above 0.
    void DropFirst()
    {
        // The front extreme goes only when it belongs to the very point being dropped.
        if (!minima.empty() && minima.front().first == firstSerial) {
            minima.pop_front();
        }
        if (!maxima.empty() && maxima.front().first == firstSerial) {
            maxima.pop_front();
        }
        keys.pop_front();
        values.pop_front();
        ++firstSerial;
    }
};

CiPlotX::CiPlotX(QWidget* parent) : QWidget(parent), m_plot(new ImageBufferedPlot(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot);
    m_fontFamily = m_plot->font().family();

    m_plot->setNoAntialiasingOnDrag(true);
    // Nothing of ours draws on the top layer: in a buffer of its own it would be cleared and laid over the
    // whole plot on every replot for nothing.
    m_plot->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    // The plot's own left axis stays hidden and serves as the value axis of channels that have no
    // Y axis of their own, since a graph needs one.
    m_unboundAxis = m_plot->yAxis;
    m_unboundAxis->setVisible(false);
    m_plot->xAxis->setVisible(false);
    m_title = new KeptTextTitle(m_plot, QString(), QFont(m_fontFamily, 12, QFont::Bold));
    // Out of the layout while hidden (see SetTitleVisible), and then ours to delete.
    m_title->setVisible(false);
    // The data cursor has two forms, a ring on a point and a vertical line; MoveDataCursor shows
    // at most one of them.
    m_cursor = new QCPItemTracer(m_plot);
    m_cursor->setStyle(QCPItemTracer::tsCircle);
    m_cursor->setSize(8);
    m_cursor->setVisible(false);
    m_cursorLine = new QCPItemStraightLine(m_plot);
    m_cursorLine->setVisible(false);
    // The legend stands in a column of its own beside the data area, at its top, so that it never
    // covers a point; the column is out of the layout while the legend is hidden, and then ours.
    QCPAxisRect* dataArea = m_plot->axisRect();
    m_plot->plotLayout()->take(dataArea);
    // Taking an element out leaves its cell empty; simplify removes it, so that the new grid can
    // stand at row 0, column 0.
    m_plot->plotLayout()->simplify();
    m_body = new QCPLayoutGrid;
    m_plot->plotLayout()->addElement(0, 0, m_body);
    m_body->addElement(0, 0, dataArea);
    m_legendColumn = new QCPLayoutGrid;
    dataArea->insetLayout()->take(m_plot->legend);
    m_legendColumn->addElement(0, 0, m_plot->legend);
    // The empty element below takes the spare height. With its tiny stretch factor the legend's
    // row stays as low as its entries allow, at the top.
    m_legendColumn->addElement(1, 0, new QCPLayoutElement(m_plot));
    m_legendColumn->setRowStretchFactor(0, 0.001);
    m_body->addElement(0, 1, m_legendColumn);
    m_body->setColumnStretchFactor(1, 0.001);
    // The legend's border is drawn just right of its rectangle: a pixel of room keeps it on the plot,
    // taken from the room inside the border, so that the data area keeps its width.
    m_legendColumn->setAutoMargins(QCP::msNone);
    m_legendColumn->setMargins(QMargins(0, 0, 1, 0));
    QMargins inside = m_plot->legend->margins();
    inside.setRight(std::max(0, inside.right() - 1));
    m_plot->legend->setMargins(inside);
    m_plot->legend->setVisible(true);
    // Channels enter the legend with items of our own (BindChannelToAxes), not QCustomPlot's.
    m_plot->setAutoAddPlottableToLegend(false);

    // The first two run before the layout of a replot and the third after it: ticks are thinned by
    // the width known from the last layout, then again if the new layout changed that width.
    connect(m_plot, &QCustomPlot::beforeReplot, this, &CiPlotX::SyncChannelData);
    connect(m_plot, &QCustomPlot::beforeReplot, this, &CiPlotX::MeasureTickRoom);
    connect(m_plot, &QCustomPlot::afterLayout, this, &CiPlotX::FitTicksToLayout);
    connect(m_plot, &QCustomPlot::mousePress, this, &CiPlotX::OnMousePress);
    connect(m_plot, &QCustomPlot::mouseRelease, this, &CiPlotX::OnMouseRelease);
    connect(m_plot, &QCustomPlot::mouseMove, this, &CiPlotX::OnMouseMove);
    connect(m_plot, &QCustomPlot::selectionChangedByUser, this, &CiPlotX::OnSelectionChanged);
    ApplyBackground();
}

CiPlotX::~CiPlotX()
{
    // An element that stands in the layout is deleted with the plot. Deleting just those that are
    // out of it avoids both a leak and a double delete.
    if (!IsTitleVisible()) {
        delete m_title;
    }
    if (!IsLegendVisible()) {
        delete m_legendColumn;
    }
}

// ---- Plot ------------------------------------------------------------------------------------------------

void CiPlotX::BeginUpdate()
{
    // Batches nest; the replot waits for the outermost EndUpdate.
    ++m_batchDepth;
}

void CiPlotX::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the depth cannot fall below 0 and hold
    // up later replots.
    if (m_batchDepth > 0 && --m_batchDepth == 0) {
        Changed();
    }
}

void CiPlotX::Changed()
{
    if (m_batchDepth == 0) {
        // A queued replot is done once control returns to the event loop, so a run of setters
        // costs one drawing even without a batch.
        m_plot->replot(QCustomPlot::rpQueuedReplot);
    }
}

void CiPlotX::SetTitleText(const QString& text)
{
    m_title->setText(text);
    Changed();
}

QString CiPlotX::GetTitleText() const
{
    return m_title->text();
}

void CiPlotX::SetTitleVisible(bool visible)
{
    // An element that is not drawn still takes its row; the row goes with it.
    if (visible == IsTitleVisible()) {
        // Without this test a second call with true would insert another, empty row.
        return;
    }
    if (visible) {
        // The new row pushes the body down to row 1 and leaves row 0 to the title; the other
        // branch undoes it.
        m_plot->plotLayout()->insertRow(0);
        m_plot->plotLayout()->addElement(0, 0, m_title);
    } else {
        m_plot->plotLayout()->take(m_title);
        m_plot->plotLayout()->simplify();
    }
    m_title->setVisible(visible);
    Changed();
}

bool CiPlotX::IsTitleVisible() const
{
    return m_title->visible();
}

void CiPlotX::SetBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    ApplyBackground();
}

void CiPlotX::SetBackgroundGradient(bool on)
{
    m_gradient = on;
    ApplyBackground();
}

void CiPlotX::SetBackgroundGradientDirection(GradientDirection direction)
{
    m_gradientDirection = direction;
    ApplyBackground();
}

void CiPlotX::SetBackgroundGradientColors(const QColor& start, const QColor& end)
{
    m_gradientStart = start;
    m_gradientEnd = end;
    ApplyBackground();
}

void CiPlotX::ApplyBackground()
{
    if (!m_gradient) {
        m_plot->setBackground(QBrush(m_backgroundColor));
        Changed();
        return;
    }
    static constexpr QPointF kEnds[][2] = {
        {{0, 0}, {0, 1}}, // top to bottom
        {{0, 1}, {0, 0}}, // bottom to top
        {{0, 0}, {1, 0}}, // left to right
        {{1, 0}, {0, 0}}, // right to left
    };
    // The direction is the index into the table, so its values must follow the table's order. A
    // value outside 0 to 3 is brought to the nearest end.
    const auto& ends = kEnds[std::clamp(int(m_gradientDirection), 0, 3)];
    QLinearGradient gradient(ends[0], ends[1]);
    // The end points are fractions of the painted area, so the gradient stretches with the plot.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, m_gradientStart);
    gradient.setColorAt(1, m_gradientEnd);
    m_plot->setBackground(QBrush(gradient));
    Changed();
}

void CiPlotX::SetTextColor(const QColor& color)
{
    m_title->setTextColor(color);
    // This also overrides a colour set with SetLegendTextColor; of the two, the later call counts.
    m_plot->legend->setTextColor(color);
    Changed();
}

void CiPlotX::SetFontFamily(const QString& family)
{
    m_fontFamily = family;
    ApplyFonts();
    Changed();
}

void CiPlotX::ApplyFonts()
{
    // Only the family is replaced, so each element keeps its size and weight. Adding an axis calls
    // ApplyFonts again, since a new axis comes with the plot's default font.
    const auto withFamily = [this](QFont font) {
        font.setFamily(m_fontFamily);
        return font;
    };
    m_title->setFont(withFamily(m_title->font()));
    m_plot->legend->setFont(withFamily(m_plot->legend->font()));
    for (auto* list : {&m_xAxes, &m_yAxes}) {
        for (auto& state : *list) {
            state->axis->setLabelFont(withFamily(state->axis->labelFont()));
            state->axis->setTickLabelFont(withFamily(state->axis->tickLabelFont()));
        }
    }
}

// ---- Channels ----------------------------------------------------------------------------------------------

CiPlotX::Channel* CiPlotX::FindChannel(int channel) const
{
    // A number outside the list gives null, which the channel methods turn into no action or a
    // default result.
    return channel >= 0 && channel < GetChannelCount() ? m_channels[size_t(channel)].get() : nullptr;
}

int CiPlotX::AddChannel()
{
    auto channel = std::make_unique<Channel>();
    // Made as addGraph would (it registers itself with the plot), with the name addGraph gives.
    channel->graph = new SampledGraph(m_plot->xAxis, m_unboundAxis);
    channel->graph->setName(QStringLiteral("Graph ") + QString::number(m_plot->graphCount()));
    channel->graph->setSelectable(m_seriesSelect ? QCP::stWhole : QCP::stNone);
    m_channels.push_back(std::move(channel));
    // A new channel names no Y axis yet, so this binds it to the hidden axis and keeps it out of
    // the drawing and the legend until SetChannelYAxisName finds one.
    BindChannelToAxes(*m_channels.back());
    Changed();
    return GetChannelCount() - 1;
}

void CiPlotX::RemoveAllChannels()
{
    // The cursor lets go of its graph first, because the graphs are deleted below and the marker
    // would be left with a dangling pointer.
    m_cursorGraph = nullptr;
    m_cursor->setGraph(nullptr);
    m_cursor->setVisible(false);
    m_cursorLine->setVisible(false);
    m_cursorShown = false;
    for (auto& channel : m_channels) {
        m_plot->removeGraph(channel->graph);
    }
    m_channels.clear();
    // The selection is dropped without a SeriesDeselected signal.
    m_selectedChannel = -1;
    Changed();
}

void CiPlotX::SetChannelName(int channel, const QString& name)
{
    if (Channel* state = FindChannel(channel)) {
        state->name = name;
        // The cursor's channel name may have been set before a channel bore it; the cursor finds
        // its graph at this point.
        if (name == m_cursorChannelName) {
            SetDataCursorChannelName(name);
        }
    }
}

QString CiPlotX::GetChannelName(int channel) const
{
    const Channel* state = FindChannel(channel);
    return state ? state->name : QString();
}

void CiPlotX::SetChannelTitle(int channel, const QString& title)
{
    if (Channel* state = FindChannel(channel)) {
        state->title = title;
        state->graph->setName(title);
        Changed();
    }
}

void CiPlotX::SetChannelYAxisName(int channel, const QString& axisName)
{
    if (Channel* state = FindChannel(channel)) {
        state->yAxisName = axisName;
        BindChannelToAxes(*state);
        Changed();
    }
}

// Brings the graph in line with the channel's settings: value axis, visibility and legend entry.
// It has to run again after a change of the channel's axis name, of its two flags, or of the Y
// axes and their names.
void CiPlotX::BindChannelToAxes(Channel& channel)
{
    const AxisState* axis = FindYAxisByName(channel.yAxisName);
    channel.graph->setValueAxis(axis ? axis->axis : m_unboundAxis);
    channel.graph->setKeyAxis(m_plot->xAxis);
    // Without a Y axis of the wanted name the channel is hidden, whatever its own flag says; the
    // flag is kept and applies once the axis exists.
    channel.graph->setVisible(channel.visible && axis);
    const bool listed = channel.graph->visible() && channel.inLegend;
    // The test for an existing entry keeps repeated calls from listing the channel twice.
    if (listed && !m_plot->legend->hasItemWithPlottable(channel.graph)) {
        m_plot->legend->addItem(new KeptTextLegendItem(m_plot->legend, channel.graph));
    } else if (!listed) {
        channel.graph->removeFromLegend();
    }
}

void CiPlotX::SetChannelColor(int channel, const QColor& color)
{
    if (Channel* state = FindChannel(channel)) {
        // The pen and the marker style are changed as copies and set back, so the line's width and
        // the marker's shape survive the new colour.
        QPen pen = state->graph->pen();
        pen.setColor(color);
        state->graph->setPen(pen);
        QCPScatterStyle markers = state->graph->scatterStyle();
        markers.setPen(QPen(color));
        markers.setBrush(color);
        state->graph->setScatterStyle(markers);
        Changed();
    }
}

void CiPlotX::SetChannelMarkersVisible(int channel, bool visible)
{
    if (Channel* state = FindChannel(channel)) {
        // Markers take the colour the line has now; SetChannelColor recolours both later.
        const QColor color = state->graph->pen().color();
        state->graph->setScatterStyle(visible ? QCPScatterStyle(QCPScatterStyle::ssCircle, color, color, 5)
                                              : QCPScatterStyle(QCPScatterStyle::ssNone));
        Changed();
    }
}

void CiPlotX::SetChannelVisible(int channel, bool visible)
{
    if (Channel* state = FindChannel(channel)) {
        state->visible = visible;
        BindChannelToAxes(*state);
        Changed();
    }
}

bool CiPlotX::IsChannelVisible(int channel) const
{
    const Channel* state = FindChannel(channel);
    // Tells what is drawn, not what was asked for: false for a channel switched on whose Y axis
    // does not exist.
    return state && state->graph->visible();
}

void CiPlotX::SetChannelInLegend(int channel, bool inLegend)
{
    if (Channel* state = FindChannel(channel)) {
        state->inLegend = inLegend;
        BindChannelToAxes(*state);
        Changed();
    }
}

bool CiPlotX::IsChannelInLegend(int channel) const
{
    const Channel* state = FindChannel(channel);
    return state && m_plot->legend->hasItemWithPlottable(state->graph);
}

void CiPlotX::SetChannelPointLimit(int channel, int limit)
{
    Channel* state = FindChannel(channel);
    if (!state) {
        return;
    }
    // A negative limit counts as 0, no limit.
    state->limit = std::max(limit, 0);
    if (state->limit > 0 && int(state->keys.size()) > state->limit) {
        // The oldest points go first. The graph's data is not trimmed here but rebuilt once before
        // the next replot.
        while (int(state->keys.size()) > state->limit) {
            state->DropFirst();
        }
        state->redraw = true;
        Changed();
    }
}

int CiPlotX::AddPoint(int channel, double x, double y)
{
    Channel* state = FindChannel(channel);
    if (!state) {
        return -1;
    }
    const double key = ToKey(x);
    QCPGraphDataContainer& data = *state->graph->data();
    // An equal key still counts as in order, so several points may share one time.
    const bool inOrder = state->keys.empty() || key >= state->keys.back();
    state->Append(key, y);
    // In order, the point goes straight into the graph. Once a rebuild is due, points wait in the
    // queues, from which SyncChannelData takes the whole set.
    if (!state->redraw && inOrder) {
        data.add(QCPGraphData(key, y));
    } else {
        state->redraw = true;
    }
    if (state->limit > 0 && int(state->keys.size()) > state->limit) {
        // One drop is enough: a call adds one point, and SetChannelPointLimit trims at once when
        // the limit falls.
        const double firstKey = state->keys.front();
        state->DropFirst();
        // If a rebuild is due, the graph does not match the queues, and the rebuild leaves the
        // dropped point out anyway.
        if (!state->redraw) {
            data.remove(firstKey);
        }
    }
    NoteDataChanged(state->graph);
    if (m_tracking) {
        TrackNewestPoint(key);
    }
    Changed();
    // The index counts after the drop: with a limit of 100, the 101st point gets index 99, and the
    // earlier ones have moved down by one.
    return int(state->keys.size()) - 1;
}

int CiPlotX::GetPointCount(int channel) const
{
    const Channel* state = FindChannel(channel);
    return state ? int(state->keys.size()) : 0;
}

double CiPlotX::GetPointX(int channel, int point) const
{
    const Channel* state = FindChannel(channel);
    if (!state || point < 0 || point >= int(state->keys.size())) {
        // An unknown channel or point reads as 0.0, the same as a real zero, so callers tell them
        // apart by GetPointCount.
        return 0.0;
    }
    return FromKey(state->keys[size_t(point)]);
}

double CiPlotX::GetPointY(int channel, int point) const
{
    const Channel* state = FindChannel(channel);
    if (!state || point < 0 || point >= int(state->values.size())) {
        return 0.0;
    }
    return state->values[size_t(point)];
}

void CiPlotX::SetPointX(int channel, int point, double x)
{
    Channel* state = FindChannel(channel);
    if (!state || point < 0 || point >= int(state->keys.size())) {
        return;
    }
    state->keys[size_t(point)] = ToKey(x);
    // The new key may break the order, so the graph is rebuilt. The extremes need no care, as they
    // cover y values alone.
    state->redraw = true;
    Changed();
}

double CiPlotX::GetChannelDataMin(int channel) const
{
    const Channel* state = FindChannel(channel);
    // Read from the front of the queue without a search; 0.0 for a channel that has no points or
    // none but NaN.
    return state && !state->minima.empty() ? state->minima.front().second : 0.0;
}

double CiPlotX::GetChannelDataMax(int channel) const
{
    const Channel* state = FindChannel(channel);
    return state && !state->maxima.empty() ? state->maxima.front().second : 0.0;
}

int CiPlotX::GetFirstVisiblePoint(int channel) const
{
    const Channel* state = FindChannel(channel);
    if (!state || m_xAxes.empty()) {
        return 0;
    }
    const double lower = m_plot->xAxis->range().lower;
    // The points are searched one by one because their keys need not be sorted. The result is 0
    // both when the first point is in view and when no point reaches the lower end of the axis.
    const auto found = std::find_if(state->keys.begin(), state->keys.end(), [lower](double key) { return key >= lower; });
    return found == state->keys.end() ? 0 : int(found - state->keys.begin());
}

void CiPlotX::SyncChannelData()
{
    for (auto& channel : m_channels) {
        if (!channel->redraw) {
            continue;
        }
        QVector<QCPGraphData> points;
        points.reserve(qsizetype(channel->keys.size()));
        for (size_t i = 0; i < channel->keys.size(); ++i) {
            points.append(QCPGraphData(channel->keys[i], channel->values[i]));
        }
        // The false says that the points are not sorted, so the container sorts its copy by key;
        // the channel's queues keep the order of arrival.
        channel->graph->data()->set(points, false);
        NoteDataChanged(channel->graph);
        channel->redraw = false;
    }
}

// Estimates how wide the labels of each X axis will be, so that the tickers can leave ticks out
// before the labels are drawn.
void CiPlotX::MeasureTickRoom()
{
    for (const auto& state : m_xAxes) {
        QCPAxis* axis = state->axis;
        const QCPRange range = axis->range();
        const QLocale locale = m_plot->locale();
        const QString format = axis->numberFormat();
        const auto label = [&](double value) {
            return state->ShowsDates()
                       ? state->dates->Label(value, locale)
                       : state->numbers->Label(value, locale, format.isEmpty() ? QChar('g') : format[0],
                                               axis->numberPrecision());
        };
        const QFontMetrics metrics(axis->tickLabelFont());
        int widest = 0;
        // Three samples, the two ends and the middle of the range, stand for the labels to come;
        // the ticks themselves are not chosen yet.
        for (const double value : {range.lower, range.center(), range.upper}) {
            // This form of boundingRect lays the text out by lines, so a date label with a line
            // break is as wide as its longest line.
            widest = std::max(widest, metrics.boundingRect(QRect(), Qt::AlignCenter, label(value)).width());
        }
        // One average character of air is added on either side. The length is that of the last
        // layout, which FitTicksToLayout corrects if it changes.
        const TickRoom room{axis->axisRect()->width(), widest + 2 * metrics.averageCharWidth()};
        state->numbers->room = room;
        state->dates->room = room;
    }
}

void CiPlotX::FitTicksToLayout()
{
    std::vector<QCPAxisRect*> stale;
    for (const auto& state : m_xAxes) {
        QCPAxisRect* rect = state->axis->axisRect();
        // Looking at the number ticker's room is enough, since both tickers of an axis are given
        // the same values.
        if (state->numbers->room.length == rect->width()) {
            continue;
        }
        state->numbers->room.length = rect->width();
        state->dates->room.length = rect->width();
        // Several X axes can share a rectangle, which is then updated once.
        if (std::find(stale.begin(), stale.end(), rect) == stale.end()) {
            stale.push_back(rect);
        }
    }
    // Fewer ticks leave the margins as they were: the layout stands.
    for (QCPAxisRect* rect : stale) {
        // This phase makes the ticks of the rectangle's axes again, now with the corrected length.
        rect->update(QCPLayoutElement::upPreparation);
    }
}

// ---- X and Y axes ------------------------------------------------------------------------------------------

CiPlotX::AxisState* CiPlotX::FindAxis(Axis kind, int index) const
{
    const auto& list = kind == Axis::X ? m_xAxes : m_yAxes;
    return index >= 0 && index < int(list.size()) ? list[size_t(index)].get() : nullptr;
}

CiPlotX::AxisState* CiPlotX::FindYAxisByName(const QString& name) const
{
    // An empty name finds nothing; otherwise a channel without an axis name would land on the
    // first unnamed axis.
    if (name.isEmpty()) {
        return nullptr;
    }
    const auto found =
        std::find_if(m_yAxes.begin(), m_yAxes.end(), [&name](const auto& axis) { return axis->name == name; });
    // When several axes bear the name, the first one added is used.
    return found == m_yAxes.end() ? nullptr : found->get();
}

bool CiPlotX::XAxisShowsDates() const
{
    // The first X axis decides for the whole plot, because it is the key axis of every channel.
    return !m_xAxes.empty() && m_xAxes.front()->ShowsDates();
}

double CiPlotX::ToKey(double x) const
{
    // Day 25570.5 becomes 1.5 * 86400 = 129600. Points are converted as they are added and not
    // again when the label kind changes, so the first X axis must have its kind before points come
    // in.
    return XAxisShowsDates() ? (x - kUnixEpochDay) * kSecondsPerDay : x;
}

double CiPlotX::FromKey(double key) const
{
    return XAxisShowsDates() ? key / kSecondsPerDay + kUnixEpochDay : key;
}

int CiPlotX::AddXAxis()
{
    // The first X axis is the plot's own bottom axis, which every channel uses; it is hidden, not
    // deleted, while the plot has no X axis.
    auto state = std::make_unique<AxisState>();
    state->axis = m_xAxes.empty() ? m_plot->xAxis : m_plot->axisRect()->addAxis(QCPAxis::atBottom);
    state->axis->setTicker(state->numbers);
    // The index is captured by value. The handler is looked up at each label, so one set later
    // also serves axes that exist already.
    state->numbers->custom = [this, index = m_xAxes.size()](double value, QString& label) {
        if (m_xTickLabels) {
            m_xTickLabels(int(index), value, label);
        }
    };
    state->axis->setScaleType(QCPAxis::stLinear); // the reused bottom axis may have been logarithmic
    state->axis->setRange(0, 10);
    state->axis->setVisible(true);
    state->axis->grid()->setVisible(false);
    state->axis->setLabel(QString());
    m_xAxes.push_back(std::move(state));
    ApplyFonts();
    ApplyGrid();
    Changed();
    return GetXAxisCount() - 1;
}

int CiPlotX::AddYAxis()
{
    auto state = std::make_unique<AxisState>();
    state->axis = m_plot->axisRect()->addAxis(QCPAxis::atLeft);
    state->axis->setTicker(state->numbers);
    state->axis->setRange(0, 10);
    state->axis->grid()->setVisible(false);
    m_yAxes.push_back(std::move(state));
    ApplyFonts();
    for (auto& channel : m_channels) {
        BindChannelToAxes(*channel);
    }
    ApplyGrid();
    Changed();
    return GetYAxisCount() - 1;
}

void CiPlotX::RemoveAllXAxes()
{
    // Counting starts at 1: axis 0 is the plot's own, which all graphs use as key axis, and it is
    // hidden below instead of removed.
    for (size_t i = 1; i < m_xAxes.size(); ++i) {
        m_plot->axisRect()->removeAxis(m_xAxes[i]->axis);
    }
    m_xAxes.clear();
    m_plot->xAxis->setVisible(false);
    m_plot->xAxis->grid()->setVisible(false);
    Changed();
}

void CiPlotX::RemoveAllYAxes()
{
    std::vector<std::unique_ptr<AxisState>> removed;
    // The list is emptied first, so that the rebinding finds no axis and moves the channels to the
    // hidden one. Only then are the axes deleted, when no graph refers to them.
    removed.swap(m_yAxes);
    for (auto& channel : m_channels) {
        BindChannelToAxes(*channel);
    }
    for (auto& state : removed) {
        m_plot->axisRect()->removeAxis(state->axis);
    }
    Changed();
}

void CiPlotX::SetAxisName(Axis kind, int index, const QString& name)
{
    if (AxisState* state = FindAxis(kind, index)) {
        state->name = name;
        // Channels look up their Y axis by name, so a new name can attach some and detach others.
        // The name of an X axis matters to the grid alone.
        if (kind == Axis::Y) {
            for (auto& channel : m_channels) {
                BindChannelToAxes(*channel);
            }
        }
        ApplyGrid();
        Changed();
    }
}

QString CiPlotX::GetAxisName(Axis kind, int index) const
{
    const AxisState* state = FindAxis(kind, index);
    return state ? state->name : QString();
}

void CiPlotX::SetAxisTitle(Axis kind, int index, const QString& title)
{
    if (AxisState* state = FindAxis(kind, index)) {
        state->axis->setLabel(title);
        Changed();
    }
}

QString CiPlotX::GetAxisTitle(Axis kind, int index) const
{
    const AxisState* state = FindAxis(kind, index);
    return state ? state->axis->label() : QString();
}

void CiPlotX::SetAxisVisible(Axis kind, int index, bool visible)
{
    if (AxisState* state = FindAxis(kind, index)) {
        state->axis->setVisible(visible);
        Changed();
    }
}

bool CiPlotX::IsAxisVisible(Axis kind, int index) const
{
    const AxisState* state = FindAxis(kind, index);
    return state && state->axis->visible();
}

void CiPlotX::SetAxisMin(Axis kind, int index, double minimum)
{
    if (AxisState* state = FindAxis(kind, index)) {
        const QCPRange range = state->axis->range();
        const double lower = state->FromAxisPosition(minimum);
        // The window moves and keeps its span: with a range of 0 to 10, a minimum of 5 gives 5 to
        // 15.
        state->axis->setRange(lower, lower + range.size());
        Changed();
    }
}

double CiPlotX::GetAxisMin(Axis kind, int index) const
{
    const AxisState* state = FindAxis(kind, index);
    return state ? state->ToAxisPosition(state->axis->range().lower) : 0.0;
}

void CiPlotX::SetAxisSpan(Axis kind, int index, double span)
{
    AxisState* state = FindAxis(kind, index);
    // Written as a negation so that a NaN is refused together with zero and negative spans.
    if (!state || !(span > 0)) {
        return;
    }
    const double lower = state->axis->range().lower;
    state->axis->setRange(lower, lower + state->FromAxisUnits(span));
    Changed();
}

double CiPlotX::GetAxisSpan(Axis kind, int index) const
{
    const AxisState* state = FindAxis(kind, index);
    return state ? state->ToAxisUnits(state->axis->range().size()) : 0.0;
}

void CiPlotX::SetAxisLabelKind(Axis kind, int index, LabelKind labelKind)
{
    AxisState* state = FindAxis(kind, index);
    if (!state || state->labelKind == labelKind) {
        return;
    }
    // The range keeps its meaning in the axis's units: days become seconds from 1970 and back.
    const double minimum = GetAxisMin(kind, index);
    const double span = GetAxisSpan(kind, index);
    // The minimum and the span had to be read under the old kind, since from here on the
    // conversions follow the new one. A span of 2 days is then set as 172800 seconds.
    state->labelKind = labelKind;
    ApplyTicker(*state);
    const double lower = state->FromAxisPosition(minimum);
    state->axis->setRange(lower, lower + state->FromAxisUnits(span));
    Changed();
}

CiPlotX::LabelKind CiPlotX::GetAxisLabelKind(Axis kind, int index) const
{
    const AxisState* state = FindAxis(kind, index);
    return state ? state->labelKind : LabelKind::Numbers;
}

void CiPlotX::SetAxisLabelFormat(Axis kind, int index, const QString& format)
{
    if (AxisState* state = FindAxis(kind, index)) {
        state->format = format;
        // The format goes to the date ticker even while the axis shows numbers, and is in force
        // once the kind changes.
        state->dates->setDateTimeFormat(ToQtDateTimeFormat(format));
        Changed();
    }
}

void CiPlotX::SetAxisLabelStyle(Axis kind, int index, int style, int decimals)
{
    if (AxisState* state = FindAxis(kind, index)) {
        // Style 1 shows a fixed number of decimals, held to 0 to 15. Other styles give up to 6
        // significant digits with powers of ten written out, and ignore the decimals.
        if (style == 1) {
            state->axis->setNumberFormat(QStringLiteral("f"));
            state->axis->setNumberPrecision(std::clamp(decimals, 0, 15));
        } else {
            state->axis->setNumberFormat(QStringLiteral("gb"));
            state->axis->setNumberPrecision(6);
        }
        Changed();
    }
}

QString CiPlotX::GetAxisTickLabel(Axis kind, int index, double value) const
{
    const AxisState* state = FindAxis(kind, index);
    if (!state) {
        return QString();
    }
    if (state->ShowsDates()) {
        return state->dates->Label(state->FromAxisPosition(value), m_plot->locale());
    }
    // Only the first letter says how to format, so "gb" counts as "g". On an X axis the owner's
    // handler takes part, as Label runs the same code as the drawing.
    const QString format = state->axis->numberFormat();
    return state->numbers->Label(value, m_plot->locale(), format.isEmpty() ? QChar('g') : format.at(0),
                                 state->axis->numberPrecision());
}

void CiPlotX::SetAxisLabelColor(Axis kind, int index, const QColor& color)
{
    if (AxisState* state = FindAxis(kind, index)) {
        state->axis->setTickLabelColor(color);
        Changed();
    }
}

void CiPlotX::SetAxisLineColor(Axis kind, int index, const QColor& color)
{
    if (AxisState* state = FindAxis(kind, index)) {
        state->axis->setBasePen(QPen(color));
        state->axis->setTickPen(QPen(color));
        state->axis->setSubTickPen(QPen(color));
        Changed();
    }
}

void CiPlotX::SetAxisTitleColor(Axis kind, int index, const QColor& color)
{
    if (AxisState* state = FindAxis(kind, index)) {
        state->axis->setLabelColor(color);
        Changed();
    }
}

void CiPlotX::SetAxisGridLines(Axis kind, int index, bool on)
{
    if (AxisState* state = FindAxis(kind, index)) {
        state->grid = on;
        ApplyGrid();
        Changed();
    }
}

bool CiPlotX::GetAxisGridLines(Axis kind, int index) const
{
    const AxisState* state = FindAxis(kind, index);
    return state && state->grid;
}

void CiPlotX::ApplyGrid()
{
    const auto apply = [this](const std::vector<std::unique_ptr<AxisState>>& list, const QString& followed) {
        for (const auto& state : list) {
            // Lines need both the axis's own switch and a grid name that matches the axis or
            // stands for all of them.
            const bool followedAxis = followed == kAllAxes || followed == state->name;
            state->axis->grid()->setVisible(state->grid && followedAxis);
            state->axis->grid()->setPen(QPen(m_gridColor, 0, Qt::DotLine));
        }
    };
    apply(m_xAxes, m_gridXAxisName);
    apply(m_yAxes, m_gridYAxisName);
}

void CiPlotX::ZoomAxisToData(Axis kind, int index)
{
    AxisState* state = FindAxis(kind, index);
    if (!state) {
        return;
    }
    // The bounds start the wrong way round, so the first value sets both; if they are still
    // crossed after the loop, there was no data and the range is left alone.
    double lower = std::numeric_limits<double>::infinity();
    double upper = -lower;
    for (const auto& channel : m_channels) {
        if (channel->keys.empty()) {
            continue;
        }
        // X has no running extremes, so the keys are scanned, those of hidden channels included.
        // For Y the queues answer at once, and only channels bound to this axis count.
        if (kind == Axis::X) {
            const auto [first, last] = std::minmax_element(channel->keys.begin(), channel->keys.end());
            lower = std::min(lower, *first);
            upper = std::max(upper, *last);
        } else if (channel->graph->valueAxis() == state->axis && !channel->minima.empty()) {
            lower = std::min(lower, channel->minima.front().second);
            upper = std::max(upper, channel->maxima.front().second);
        }
    }
    if (lower > upper) {
        return;
    }
    // A single value would give a range without width, so 7 becomes 6.5 to 7.5.
    if (lower == upper) {
        lower -= 0.5;
        upper += 0.5;
    }
    state->axis->setRange(lower, upper);
    Changed();
}

bool CiPlotX::IsXAxisTracking(int index) const
{
    // Following new points concerns the first X axis alone; other numbers give false.
    return index == 0 && !m_xAxes.empty() && m_tracking;
}

void CiPlotX::StopTracking()
{
    m_tracking = false;
}

void CiPlotX::TrackNewestPoint(double key)
{
    if (m_xAxes.empty()) {
        return;
    }
    const QCPRange range = m_plot->xAxis->range();
    // The axis moves only when a point passes its upper end, and then keeps its span: with 0 to
    // 10, a point at 12 gives 2 to 12.
    if (key > range.upper) {
        m_plot->xAxis->setRange(key - range.size(), key);
    }
}

// ---- Legend, data view, data cursor -------------------------------------------------------------------------

void CiPlotX::SetLegendVisible(bool visible)
{
    // A hidden legend would still keep its column: the column goes with it.
    if (visible == IsLegendVisible()) {
        return;
    }
    if (visible) {
        m_body->addElement(0, 1, m_legendColumn);
        // The stretch factor is set again because simplify removed the column it belonged to.
        m_body->setColumnStretchFactor(1, 0.001);
    } else {
        m_body->take(m_legendColumn);
        m_body->simplify();
    }
    m_plot->legend->setVisible(visible);
    Changed();
}

bool CiPlotX::IsLegendVisible() const
{
    return m_plot->legend->visible();
}

void CiPlotX::SetLegendTextColor(const QColor& color)
{
    m_plot->legend->setTextColor(color);
    Changed();
}

void CiPlotX::SetPlotAreaTransparent(bool transparent)
{
    m_plotAreaTransparent = transparent;
    // The colour is remembered while the area is transparent and returns when transparency ends.
    m_plot->axisRect()->setBackground(transparent ? QBrush(Qt::NoBrush) : QBrush(m_plotAreaColor));
    Changed();
}

void CiPlotX::SetPlotAreaColor(const QColor& color)
{
    m_plotAreaColor = color;
    SetPlotAreaTransparent(m_plotAreaTransparent);
}

void CiPlotX::SetGridAxisNames(const QString& xAxisName, const QString& yAxisName)
{
    m_gridXAxisName = xAxisName;
    m_gridYAxisName = yAxisName;
    ApplyGrid();
    Changed();
}

void CiPlotX::SetGridColor(const QColor& color)
{
    m_gridColor = color;
    ApplyGrid();
    Changed();
}

void CiPlotX::SetDataCursorChannelName(const QString& name)
{
    m_cursorChannelName = name;
    // The first channel with the name is taken. If there is none yet, the cursor stays hidden
    // until SetChannelName brings one.
    const auto found = std::find_if(m_channels.begin(), m_channels.end(),
                                    [&name](const auto& channel) { return channel->name == name; });
    m_cursorGraph = found == m_channels.end() ? nullptr : (*found)->graph;
    MoveDataCursor();
}

void CiPlotX::MoveDataCursor()
{
    QCPGraph* graph = m_cursorGraph;
    // The cursor needs a channel with points, the cursor tool and a pointer inside the data area;
    // if one of these is missing, it is hidden.
    const bool shown = graph && !graph->data()->isEmpty() && m_toolMode == ToolMode::Cursor &&
                       IsPointInDataArea(m_lastMouse.x(), m_lastMouse.y());
    if (shown) {
        // The marker takes its channel only once it has points: it looks for its place on every
        // change of channel and every drawing, and says so where a channel has none.
        if (m_cursor->graph() != graph) {
            m_cursor->setGraph(graph);
        }
        m_cursor->setGraphKey(m_plot->xAxis->pixelToCoord(m_lastMouse.x()));
        // Moves the marker now instead of at the next drawing, so that the key read below is that
        // of the point it has settled on, not of the raw mouse position.
        m_cursor->updatePosition();
        const double key = m_cursor->position->key();
        // Two points with the same key define a vertical line, and it is drawn across the whole
        // height of the area.
        m_cursorLine->point1->setCoords(key, 0);
        m_cursorLine->point2->setCoords(key, 1);
    }
    // A channel that is not drawn has no point to mark: a line across the data area marks the place.
    const bool marker = shown && graph->visible();
    const bool line = shown && !graph->visible();
    // The owner hears of it when the cursor appears or reaches another point, not for mouse moves
    // that stay nearest to the same one.
    const bool moved = shown && (!m_cursorShown || m_cursor->position->key() != m_cursorKey);
    if (marker != m_cursor->visible() || line != m_cursorLine->visible() || shown) {
        m_cursor->setVisible(marker);
        m_cursorLine->setVisible(line);
        Changed();
    }
    // Set before the signal goes out, so that a handler asking GetDataCursorValue gets the value
    // and not 0.0.
    m_cursorShown = shown;
    if (moved) {
        m_cursorKey = m_cursor->position->key();
        emit DataCursorMoved(0);
    }
}

// ---- Mouse tools -----------------------------------------------------------------------------------------------

void CiPlotX::SetToolMode(ToolMode mode)
{
    m_toolMode = mode;
    // The interactions are built from nothing on each call, from the tool and the selection
    // switch, so leaving the pan tool ends the dragging too.
    QCP::Interactions interactions = m_seriesSelect ? QCP::iSelectPlottables : QCP::Interactions();
    if (mode == ToolMode::Pan) {
        interactions |= QCP::iRangeDrag;
        QList<QCPAxis*> horizontal;
        QList<QCPAxis*> vertical;
        for (const auto& state : m_xAxes) {
            horizontal.append(state->axis);
        }
        for (const auto& state : m_yAxes) {
            vertical.append(state->axis);
        }
        // The axes to drag are those that exist at this moment; axes added later join when the pan
        // tool is set again.
        m_plot->axisRect()->setRangeDragAxes(horizontal, vertical);
    }
    m_plot->setInteractions(interactions);
    // Shows or hides the cursor at once for the new tool, at the last known mouse position.
    MoveDataCursor();
}

void CiPlotX::FitGraph()
{
    if (!m_xAxes.empty()) {
        ZoomAxisToData(Axis::X, 0);
    }
    for (int i = 0; i < GetYAxisCount(); ++i) {
        ZoomAxisToData(Axis::Y, i);
    }
    // Fitting turns on the following of new points; zooming by hand or starting a pan in the data
    // area turns it off.
    m_tracking = true;
    if (m_seriesSelect) {
        ToggleSeriesSelect();
    }
    Changed();
}

void CiPlotX::ZoomInAt(int x, int y)
{
    ZoomAbout(x, y, 0.5);
}

void CiPlotX::ZoomOutAt(int x, int y)
{
    ZoomAbout(x, y, 2.0);
}

void CiPlotX::ZoomAbout(int x, int y, double factor)
{
    if (m_xAxes.empty()) {
        return;
    }
    // Otherwise the next point beyond the upper end would shift the view the user has just chosen.
    StopTracking();
    // The place under the pointer stays put: with 0 to 10, a factor of 0.5 at 4 gives 2 to 7, and
    // a factor of 2 widens the range in the same way.
    m_plot->xAxis->scaleRange(factor, m_plot->xAxis->pixelToCoord(x));
    for (const auto& state : m_yAxes) {
        state->axis->scaleRange(factor, state->axis->pixelToCoord(y));
    }
    Changed();
}

void CiPlotX::ToggleSeriesSelect()
{
    m_seriesSelect = !m_seriesSelect;
    for (const auto& channel : m_channels) {
        channel->graph->setSelectable(m_seriesSelect ? QCP::stWhole : QCP::stNone);
    }
    if (!m_seriesSelect) {
        m_plot->deselectAll();
        if (m_selectedChannel >= 0) {
            const int was = m_selectedChannel;
            // Cleared before the signal, so that a handler already finds nothing selected.
            m_selectedChannel = -1;
            emit SeriesDeselected(was);
        }
    }
    // Setting the same tool again rebuilds the interactions with the new selection switch.
    SetToolMode(m_toolMode);
    Changed();
}

bool CiPlotX::IsPointInDataArea(int x, int y) const
{
    if (m_xAxes.empty() || m_yAxes.empty()) {
        return false;
    }
    const QCPAxis* xAxis = m_plot->xAxis;
    // The area is taken from the first X and the first Y axis. The smaller and larger pixel are
    // sorted out below, so a reversed X axis works too; positions exactly on an edge are outside.
    const double left = xAxis->coordToPixel(xAxis->range().lower);
    const double right = xAxis->coordToPixel(xAxis->range().upper);
    const QCPAxis* yAxis = m_yAxes.front()->axis;
    const double value = yAxis->pixelToCoord(y);
    return x > std::min(left, right) && x < std::max(left, right) && value > yAxis->range().lower &&
           value < yAxis->range().upper;
}

void CiPlotX::OnMousePress(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The press begins a drag of the ranges, which a following axis would pull back at the next
    // point.
    if (m_toolMode == ToolMode::Pan && event->button() == Qt::LeftButton && IsPointInDataArea(point.x(), point.y())) {
        StopTracking();
    }
    emit MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), point.x(), point.y());
}

void CiPlotX::OnMouseRelease(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    emit MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), point.x(), point.y());
}

void CiPlotX::OnMouseMove(QMouseEvent* event)
{
    // Kept because the cursor is also placed without a mouse event, after a change of tool or of
    // the cursor's channel.
    m_lastMouse = event->position().toPoint();
    MoveDataCursor();
    emit MouseMove(ShiftCode(event->modifiers()), m_lastMouse.x(), m_lastMouse.y());
}

void CiPlotX::OnSelectionChanged()
{
    // One channel is reported at a time, the lowest number among the selected ones.
    int selected = -1;
    for (int i = 0; i < GetChannelCount(); ++i) {
        if (m_channels[size_t(i)]->graph->selected()) {
            selected = i;
            break;
        }
    }
    if (selected == m_selectedChannel) {
        return;
    }
    const int was = m_selectedChannel;
    // The new state is stored before the signals, and the old channel is reported as deselected
    // before the new one as selected.
    m_selectedChannel = selected;
    if (was >= 0) {
        emit SeriesDeselected(was);
    }
    if (selected >= 0) {
        emit SeriesSelected(selected);
    }
}

// ---- Output ----------------------------------------------------------------------------------------------------

bool CiPlotX::Print(bool* printerFailed)
{
    if (printerFailed) {
        *printerFailed = false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    // A cancelled dialog returns false with printerFailed still false, so the caller can tell it
    // from a printer that would not start.
    if (!GetPromptSink().ChoosePrinter(this, printer)) {
        return false;
    }
    // Channel data is otherwise brought up to date by the replot signal, which drawing straight to
    // a painter does not send.
    SyncChannelData();
    // The plot is laid out in screen pixels with its fonts at their point sizes: the page gets the
    // screen's resolution, so that both come out as on screen (the page stays vector graphics).
    printer.setResolution(std::max(72, qRound(double(m_plot->logicalDpiY()))));
    QCPPainter painter;
    if (!painter.begin(&printer)) {
        if (printerFailed) {
            *printerFailed = true;
        }
        return false;
    }
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    m_plot->toPainter(&painter, page.width(), page.height());
    return painter.end();
}

void CiPlotX::CopyToClipboard()
{
    SyncChannelData();
    QGuiApplication::clipboard()->setPixmap(m_plot->toPixmap());
}

// ---- Log graphs ------------------------------------------------------------------------------------------------

double CiPlotX::GetChannelDataMinX(int channel) const
{
    const Channel* state = FindChannel(channel);
    // The keys are in order of arrival, so the first one need not be the smallest and the whole
    // channel is scanned.
    return state && !state->keys.empty() ? FromKey(*std::min_element(state->keys.begin(), state->keys.end())) : 0.0;
}

double CiPlotX::GetChannelDataMaxX(int channel) const
{
    const Channel* state = FindChannel(channel);
    return state && !state->keys.empty() ? FromKey(*std::max_element(state->keys.begin(), state->keys.end())) : 0.0;
}

void CiPlotX::ApplyTicker(AxisState& state)
{
    // Dates take precedence over the logarithmic ticker. The flag stays stored, and the decades
    // come back when the labels return to numbers.
    if (state.ShowsDates()) {
        state.axis->setTicker(state.dates);
    } else if (state.logarithmic) {
        state.axis->setTicker(state.decades);
    } else {
        state.axis->setTicker(state.numbers);
    }
}

void CiPlotX::SetAxisLogarithmic(Axis kind, int index, bool logarithmic)
{
    AxisState* state = FindAxis(kind, index);
    if (!state || state->logarithmic == logarithmic) {
        return;
    }
    state->logarithmic = logarithmic;
    // Scale and ticker change together: the scale decides where values lie, the ticker which of
    // them are labelled.
    state->axis->setScaleType(logarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    ApplyTicker(*state);
    Changed();
}

bool CiPlotX::IsAxisLogarithmic(Axis kind, int index) const
{
    const AxisState* state = FindAxis(kind, index);
    return state && state->logarithmic;
}

double CiPlotX::ValueToPixel(Axis kind, int index, double value) const
{
    const AxisState* state = FindAxis(kind, index);
    // The value is in the caller's units, days on a date axis, and is turned into a key before the
    // pixel is computed; PixelToValue goes the other way.
    return state ? state->axis->coordToPixel(state->FromAxisPosition(value)) : 0.0;
}

double CiPlotX::PixelToValue(Axis kind, int index, double pixel) const
{
    const AxisState* state = FindAxis(kind, index);
    return state ? state->ToAxisPosition(state->axis->pixelToCoord(pixel)) : 0.0;
}

void CiPlotX::SetDataCursorColor(const QColor& color)
{
    m_cursor->setPen(QPen(color));
    m_cursorLine->setPen(QPen(color));
    Changed();
}

double CiPlotX::GetDataCursorValue() const
{
    // While the cursor is hidden the answer is 0.0, which is also a possible reading, so it has
    // meaning only while the cursor is shown.
    return m_cursorShown ? m_cursor->position->value() : 0.0;
}

void CiPlotX::SetXAxisTickLabelHandler(TickLabelHandler handler)
{
    // Storing it is enough, since the function given to each X axis by AddXAxis reads this member
    // at each label; the replot makes the change visible. An empty handler leaves the default
    // labels.
    m_xTickLabels = std::move(handler);
    Changed();
}
