// A leak of our own code that Qt's event loop calls: below our frame the allocation's stack holds
// frames of Qt and of the C library. The sanitizer run must still report it, since
// tests/sanitizers/lsan.supp only suppresses leaks made wholly inside system libraries; CTest expects
// the report and the name of our function in it.

#include <QCoreApplication>
#include <QTimer>

#include <string>

namespace {

// The frame of ours that the report names: each string is lost as soon as it is made.
[[gnu::noinline]] void LoseStringsOfOurs()
{
    for (int i = 0; i < 32; ++i) {
        auto* lost = new std::string(100, 'x');
        asm volatile("" : : "r"(lost) : "memory"); // made, used, never freed
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTimer::singleShot(0, &application, [&application] {
        LoseStringsOfOurs();
        application.quit();
    });
    return application.exec();
}
