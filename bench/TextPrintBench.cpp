// The text view's print of a log's report to PDF, offscreen, beside Qt's own print of the same document
// (QTextDocument::print) to the same kind of printer in the same run: 1,000, 5,000 and 20,000 rows of
// two columns under a heading, as the text view shows a downloaded log. The counter "ratio" is our time
// over Qt's; each print writes a PDF of its own into a temporary folder that goes with the run.
//
//   build/bench/bench/velmora_bench_text_print [--benchmark_...]

#include "controls/IPromptSink.h"
#include "ui/mydata/CDlgPanelMyDataViewTabular.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// Answers every print prompt with a PDF file, as a user printing to a file does.
class PdfPromptSink : public IPromptSink
{
public:
    explicit PdfPromptSink(QString path) : m_path(std::move(path)) {}
    int Show(const MessageBoxRequest& /*request*/) override { return kMessageBoxIdOk; }
    bool ShowPrintDialog(QWidget* /*owner*/, QPrinter& printer, const PrintPrompt& /*prompt*/) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_path);
        return true;
    }

private:
    QString m_path;
};

// A log's report as the text view holds it: a heading, column headings, then one row a line.
QString ReportText(int rows)
{
    QString text = QStringLiteral("____________________________________________\n"
                                  "Log Data: Spring survey\n\n"
                                  "Date and Time            Temperature (C)   Pressure (PSI)\n"
                                  "-------------------      ---------------   --------------\n");
    for (int row = 0; row < rows; ++row) {
        const int minutes = row * 15;
        text += QStringLiteral("04/%1/2026 %2:%3:00      %4          %5\n")
                    .arg(1 + minutes / 1440, 2, 10, QLatin1Char('0'))
                    .arg(minutes / 60 % 24, 2, 10, QLatin1Char('0'))
                    .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                    .arg(8.5 + 0.01 * (row % 100), 0, 'f', 3)
                    .arg(14.25 + 0.125 * (row % 40), 0, 'f', 3);
    }
    return text;
}

void TextPrint(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString ours = folder.filePath(QStringLiteral("ours.pdf"));
    PdfPromptSink prompts(ours);
    IPromptSink* const previous = SetPromptSink(&prompts);
    QTextEdit view;
    view.setPlainText(ReportText(int(state.range(0))));
    double oursTotal = 0;
    double theirsTotal = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool printed = PrintRichEditText(true, view, nullptr);
        const auto middle = std::chrono::steady_clock::now();
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(folder.filePath(QStringLiteral("qt.pdf")));
            const std::unique_ptr<QTextDocument> document(view.document()->clone());
            document->print(&printer);
        }
        const auto end = std::chrono::steady_clock::now();
        if (!printed) {
            state.SkipWithError("the text was not printed");
            break;
        }
        const double mine = std::chrono::duration<double>(middle - start).count();
        oursTotal += mine;
        theirsTotal += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(mine);
    }
    SetPromptSink(previous);
    state.counters["ratio"] = theirsTotal > 0 ? oursTotal / theirsTotal : 0.0;
    state.counters["ours_ms"] = 1000.0 * oursTotal / double(state.iterations());
    state.counters["qt_ms"] = 1000.0 * theirsTotal / double(state.iterations());
}
BENCHMARK(TextPrint)->Arg(1000)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
