#include "Hub/Download/PartialFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Hub {

namespace {

// The most that one piece of a body adds to a batch that is not yet full.
constexpr std::size_t largestPiece = 16'384;
// A batch goes to the file in writes of this size: one write of a whole batch
// took the system several times as long to take in.
constexpr std::size_t writePiece = 256 * 1024;

[[noreturn]] void fail(const std::filesystem::path& path, const char* step)
{
    throw std::system_error(errno, std::generic_category(), std::string(step) + " " + path.string());
}

} // namespace

PartialFile::PartialFile(std::filesystem::path path, bool hashed, std::size_t batchSize) : path_(std::move(path))
{
    // A link in the partial file's place would lead the writes out of the cache.
    descriptor_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor_ < 0)
        fail(path_, "Cannot open the partial download");
    batch_.reserve(batchSize + largestPiece);
    handed_.reserve(batchSize + largestPiece);
    if (!hashed) {
        const off_t end = ::lseek(descriptor_, 0, SEEK_END);
        if (end < 0)
            fail(path_, "Cannot seek in");
        size_ = end;
    } else {
        hash_.emplace();
        std::vector<char> block(std::size_t{1} << 20);
        for (;;) {
            const ssize_t count = ::read(descriptor_, block.data(), block.size());
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                fail(path_, "Cannot read");
            if (count == 0)
                break;
            hash_->update(std::string_view(block.data(), static_cast<std::size_t>(count)));
            size_ += count;
        }
    }
    writer_ = std::jthread([this](std::stop_token stop) { serve(stop, &PartialFile::writeHanded); });
    if (hash_)
        hasher_ = std::jthread([this](std::stop_token stop) { serve(stop, &PartialFile::hashHanded); });
}

PartialFile::~PartialFile()
{
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return unfinished_ == 0; });
    }
    writer_ = {};
    hasher_ = {};
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void PartialFile::serve(std::stop_token stop, void (PartialFile::*work)())
{
    std::uint64_t done = 0;
    std::unique_lock lock(mutex_);
    while (changed_.wait(lock, stop, [&] { return handedBatches_ > done; })) {
        done = handedBatches_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            (this->*work)();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_)
            failure_ = failure;
        if (--unfinished_ == 0)
            changed_.notify_all();
    }
}

void PartialFile::writeHanded()
{
    for (std::size_t offset = 0; offset < handed_.size(); offset += writePiece)
        writeAll(std::string_view(handed_).substr(offset, writePiece));
    // The system starts putting the batch on disk now, while the transfer goes
    // on, instead of when it gets round to it or the final flush asks for all
    // of it. A failure here shows at that flush.
    ::sync_file_range(descriptor_, handedAt_, static_cast<off_t>(handed_.size()), SYNC_FILE_RANGE_WRITE);
}

void PartialFile::hashHanded()
{
    hash_->update(handed_);
}

void PartialFile::writeAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail(path_, "Cannot write");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PartialFile::waitForHanded(std::unique_lock<std::mutex>& lock)
{
    changed_.wait(lock, [&] { return unfinished_ == 0; });
    // A batch that could not be written leaves the file's end unknown: every
    // later step fails too.
    if (failure_)
        std::rethrow_exception(failure_);
}

void PartialFile::gather(std::string_view bytes)
{
    batch_.append(bytes);
}

void PartialFile::writeBatch()
{
    std::unique_lock lock(mutex_);
    waitForHanded(lock);
    if (batch_.empty())
        return;
    // The buffer of the batch before gathers the next one.
    std::swap(batch_, handed_);
    batch_.clear();
    handedAt_ = size_;
    size_ += static_cast<std::int64_t>(handed_.size());
    ++handedBatches_;
    unfinished_ = hash_ ? 2 : 1;
    lock.unlock();
    changed_.notify_all();
}

void PartialFile::flush()
{
    std::unique_lock lock(mutex_);
    waitForHanded(lock);
}

void PartialFile::discardBatch()
{
    batch_.clear();
}

void PartialFile::truncate()
{
    discardBatch();
    flush();
    if (::ftruncate(descriptor_, 0) != 0 || ::lseek(descriptor_, 0, SEEK_SET) != 0)
        fail(path_, "Cannot empty");
    size_ = 0;
    if (hash_)
        hash_.emplace();
}

void PartialFile::close()
{
    flush();
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0)
        fail(path_, "Cannot close");
}

std::optional<std::string> PartialFile::finishHash()
{
    if (!hash_)
        return std::nullopt;
    discardBatch();
    flush();
    return hash_->finishHex();
}

} // namespace Hub
