#include "sitedb/TextLineFile.h"

#include "platform/FileWrites.h"

#include <fcntl.h>
#include <unistd.h>

int AppendTextLineToFile(const CWideString& path, const CWideString& line)
{
    const int fd = ::open(path.ToUtf8().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return 0;
    }
    // One write of the whole line, so concurrent appenders never interleave within a line.
    const std::string text = line.ToUtf8() + "\r\n";
    const bool written = platform::WriteAll(fd, text);
    return ::close(fd) == 0 && written ? 1 : 0;
}
