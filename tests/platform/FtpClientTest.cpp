/*
 * Runs the FTP client against a local server peer and checks the file signature and SHA-256
 * helpers. The fixture puts one file, with spaces in its folder and file names, under the served
 * root and starts the peer before each test. Downloads go either to a descriptor or to a string,
 * both under a byte cap, and failures are told apart by the returned code. The signature tests
 * need no server; they write their files into a temporary folder.
 */
#include "platform/FtpClient.h"
#include "platform/SignatureCheck.h"

#include "peers/FtpServerPeer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {

using namespace platform;

// The server is started with this password and Login uses it by default, so a login fails only
// where a case passes another.
constexpr const char* kPassword = "right password";

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FtpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteFile(m_root.Path() / "Software" / "Sub Folder" / "Setup File.bin", m_payload);
        std::string error;
        ASSERT_TRUE(m_peer.Start(m_root.Path(), kPassword, error)) << error;
    }

    FtpLogin Login(const std::string& password = kPassword) const
    {
        return {m_peer.Address(), "anonymous", password};
    }

    // Members are destroyed in reverse order, so the peer goes before the folder it serves.
    TempDir m_root;
    TempDir m_local;
    FtpServerPeer m_peer;
    // 5003 bytes, with a tail that differs from the rest so that a cut-off end shows.
    std::string m_payload = std::string(5000, 'x').append("end");
};

TEST_F(FtpClientTest, SizeComesFromTheListingIgnoringCase)
{
    FtpClient client(Login());
    uint64_t size = 1;
    EXPECT_EQ(client.GetFileSize("Software\\Sub Folder", "SETUP FILE.BIN", size), 0u);
    EXPECT_EQ(size, m_payload.size());
    // size still holds 5003 from the call before; a file that isn't found must set it back to 0.
    EXPECT_EQ(client.GetFileSize("Software/Sub Folder", "other.bin", size), kFtpFileNotFound);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(client.GetFileSize("Software", "", size), kFtpNoFileName);
}

TEST_F(FtpClientTest, DownloadsByteIdenticalThroughAFolderWithBackslashes)
{
    const auto target = m_local.Path() / "out.bin";
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    FtpClient client(Login());
    // The backslash stands in the file argument here, so the client has to split folders off that
    // part too.
    EXPECT_EQ(client.Download("Software", "Sub Folder\\Setup File.bin", fd, 1 << 20), 0u);
    ::close(fd);
    EXPECT_EQ(ReadFile(target), m_payload);
}

struct FailureCase
{
    const char* name;
    const char* password;
    const char* folder;
    const char* file;
    uint64_t cap;
    uint32_t expected;
};

// FtpClientTest is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class FtpClientFailures : public FtpClientTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(FtpClientFailures, GiveTheirCodes)
{
    const FailureCase& c = GetParam();
    FtpClient client(Login(c.password));
    std::string bytes;
    EXPECT_EQ(client.Download(c.folder, c.file, bytes, c.cap), c.expected);
}

// A refused password gives the same code as a failed connection. A missing folder has its own
// code, while a missing file and one over the cap (5003 bytes against 100) share the download
// code.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpClientFailures,
    ::testing::Values(
        FailureCase{"WrongPassword", "wrong", "Software", "Sub Folder/Setup File.bin", 1 << 20,
                    kFtpConnectFailed},
        FailureCase{"MissingFolder", kPassword, "Nowhere", "Setup File.bin", 1 << 20, kFtpFolderFailed},
        FailureCase{"MissingFile", kPassword, "Software/Sub Folder", "none.bin", 1 << 20, kFtpDownloadFailed},
        FailureCase{"OverTheCap", kPassword, "Software/Sub Folder", "Setup File.bin", 100,
                    kFtpDownloadFailed}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(FtpClientTest, AClosedPortIsAConnectFailure)
{
    // The address is taken while the peer still runs, so the client dials a port that was just in
    // use.
    const std::string address = m_peer.Address();
    m_peer.Stop();
    FtpClient client({address, "anonymous", kPassword});
    std::string bytes;
    EXPECT_EQ(client.Download("Software", "x", bytes, 100), kFtpConnectFailed);
}

TEST_F(FtpClientTest, AnAbortedClientTransfersNothing)
{
    FtpClient client(Login());
    // Abort comes before the download starts and must still hold for it.
    client.Abort();
    std::string bytes;
    EXPECT_EQ(client.Download("Software/Sub Folder", "Setup File.bin", bytes, 1 << 20), kFtpDownloadFailed);
    EXPECT_TRUE(bytes.empty());
}

TEST(SignatureCheck, VerifiesTheWholeFileWithTheKey)
{
    ASSERT_GE(sodium_init(), 0);
    Ed25519PublicKey publicKey;
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey.data(), secretKey);
    TempDir dir;
    const auto file = dir.Path() / "list.txt";
    const std::string text = "[CDE Version] 1\n";
    WriteFile(file, text);
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(text.data()), text.size(), secretKey);
    EXPECT_TRUE(VerifyFileSignature(file, signature, publicKey, 1 << 20));
    // The text is 16 bytes long, so a cap of 4 refuses it although the signature matches.
    EXPECT_FALSE(VerifyFileSignature(file, signature, publicKey, 4)); // over the cap
    // Without its first byte the signature is 63 bytes instead of 64.
    EXPECT_FALSE(VerifyFileSignature(file, signature.substr(1), publicKey, 1 << 20));
    Ed25519PublicKey otherKey;
    // This overwrites secretKey too, which does no harm as the signature is already made.
    crypto_sign_keypair(otherKey.data(), secretKey);
    EXPECT_FALSE(VerifyFileSignature(file, signature, otherKey, 1 << 20));
    // Same length, one digit changed: the signature must cover the contents.
    WriteFile(file, "[CDE Version] 2\n");
    EXPECT_FALSE(VerifyFileSignature(file, signature, publicKey, 1 << 20));
}

TEST(SignatureCheck, Sha256OfAFile)
{
    TempDir dir;
    const auto file = dir.Path() / "a.bin";
    WriteFile(file, "abc");
    // The published SHA-256 test value for the three bytes "abc".
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(Sha256HexOfFile(file), abc);
    std::string upper = abc;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The expected digest may be given in upper case, though Sha256HexOfFile returns lower case.
    EXPECT_TRUE(FileHasSha256(file, upper));
    EXPECT_FALSE(FileHasSha256(file, ""));
    EXPECT_FALSE(FileHasSha256(dir.Path() / "none", abc));
}

} // namespace
