#pragma once
// A Modbus server built on libmodbus, on its own thread: RTU on the master side of a pseudo-terminal
// (the client opens SlavePath() as a serial port), Modbus ASCII on one (libmodbus has no ASCII framing:
// the peer unwraps each ASCII request for libmodbus and wraps its RTU answer again) or Modbus TCP on
// 127.0.0.1 at a port the system chose. It answers the standard functions from its own register tables:
// holding registers 40001.. and input registers 30001.. (kRegisterCount of each), as libmodbus does, its own
// Report Slave ID included. Several TCP clients may be connected at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct _modbus;
struct _modbus_mapping_t;

class LibmodbusPeer
{
public:
    static constexpr int kRegisterCount = 2000;

    // slave: the unit the RTU server answers (TCP answers every unit id).
    explicit LibmodbusPeer(int slave = 1);
    ~LibmodbusPeer();
    LibmodbusPeer(const LibmodbusPeer&) = delete;
    LibmodbusPeer& operator=(const LibmodbusPeer&) = delete;

    // Each starts the server thread; false with a reason when it could not.
    bool StartRtu(std::string& error);
    bool StartAscii(std::string& error);
    bool StartTcp(std::string& error);
    void Stop();

    const std::string& SlavePath() const { return m_slavePath; }
    uint16_t Port() const { return m_port; }

    // Register n of 0..kRegisterCount-1 (40001 + n, 30001 + n).
    void SetHolding(int n, uint16_t value);
    uint16_t GetHolding(int n);
    void SetInput(int n, uint16_t value);
    // Each answer from now on goes out after a wait: the first after firstMs, every later one after
    // laterMs, as a slow line or a proxy in between would deliver them.
    void DelayAnswers(int firstMs, int laterMs);
    // Requests taken so far (broadcasts included, which get no answer).
    int Requests() const { return m_requests.load(); }
    // Waits until at least n requests were taken; false when timeoutMs passed first.
    bool WaitForRequests(int n, int timeoutMs);

private:
    bool OpenPty(std::string& error);
    void ServeRtu();
    void ServeAscii();
    void ServeTcp();
    void Reply(const uint8_t* query, int length);
    // The ASCII request frame ":" .. CR LF handed on to libmodbus; a bad LRC or another unit: dropped.
    void ReplyToAsciiFrame(const std::string& frame);
    // The RTU answer libmodbus wrote into the answer pipe, as an ASCII frame to the client.
    void ForwardAsciiAnswer();

    int m_slave;
    _modbus* m_ctx = nullptr;
    _modbus_mapping_t* m_mapping = nullptr;
    std::mutex m_lock; // the register tables
    int m_master = -1;
    int m_slaveFd = -1;
    int m_listen = -1;
    int m_stop = -1; // eventfd that ends the thread
    int m_answerPipe[2] = {-1, -1}; // ASCII: libmodbus writes its RTU answers into [1]
    std::string m_slavePath;
    uint16_t m_port = 0;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_firstDelayMs{0};
    std::atomic<int> m_laterDelayMs{0};
    std::condition_variable_any m_requested;
    std::thread m_thread;
};
