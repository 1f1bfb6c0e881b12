#pragma once

// The file a download appends to, resumed from whatever it already holds. The
// bytes that arrive are gathered into batches. A full batch is handed to
// threads of the file's own: one writes it and has the system start putting
// it on disk, another hashes it when asked, while the next batch is
// gathered. The transfer waits for them only when they fall a whole batch
// behind, and the flush before the finished file is moved into place finds
// little left to do. A finished download is verified without reading it
// again.

#include "Platform/Crypto/SHA256.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace Hub {

class PartialFile {
public:
    // Opens the existing file at `path` for appending, never through a
    // symbolic link; with `hashed`, first reads what it holds into the digest. A batch of about `batchSize` bytes is
    // gathered without moving in memory. Throws std::system_error.
    PartialFile(std::filesystem::path path, bool hashed, std::size_t batchSize);
    // Waits for the handed batch to be written.
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // The bytes on disk or handed over to be written, and the ones gathered
    // but not yet handed over.
    std::int64_t size() const { return size_; }
    std::size_t pending() const { return batch_.size(); }

    void gather(std::string_view bytes);
    // Hands the gathered bytes over to be written, once the batch before them
    // is written. Throws the std::system_error of an earlier batch that could
    // not be written; what was written before a failure stays.
    void writeBatch();
    // Returns once every batch handed over is written; throws as writeBatch().
    void flush();
    // Forgets the gathered bytes.
    void discardBatch();
    // Empties the file, and the digest with it.
    void truncate();
    // Writes what was handed over and closes the file. Throws std::system_error.
    void close();

    // The digest of the whole content written as 64 lower-case hexadecimal
    // digits, once what was handed over is written; none unless hashed.
    std::optional<std::string> finishHash();

private:
    // A thread that does `work` with each batch handed over.
    void serve(std::stop_token stop, void (PartialFile::*work)());
    void writeHanded();
    void hashHanded();
    void writeAll(std::string_view bytes);
    // Waits until the handed batch is done with; the caller holds the lock.
    void waitForHanded(std::unique_lock<std::mutex>& lock);

    std::filesystem::path path_;
    int descriptor_ = -1;
    std::int64_t size_ = 0;
    std::string batch_;
    std::optional<Platform::SHA256> hash_;

    // While threads are at work on the handed batch, the writing one owns the
    // file's position and the hashing one the digest; the gathering thread
    // owns them otherwise.
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::string handed_;
    std::int64_t handedAt_ = 0;       // the offset the handed batch goes to
    std::uint64_t handedBatches_ = 0; // how many batches were handed over
    int unfinished_ = 0;              // the threads still at work on the handed batch
    std::exception_ptr failure_;
    std::jthread writer_;
    std::jthread hasher_;
};

} // namespace Hub
