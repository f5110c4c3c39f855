/*
 * Keeps one process-wide Store. start() appends an Entry for each new file under the mutex and
 * spawns one reader thread per call, which reads those files in order. take() waits on the
 * condition variable until its entry is done, moves the image out, erases the entry and rethrows
 * any stored error. The Store destructor joins every reader thread at exit.
 */
#include "Image/ImagePreload.h"

#include "Image/Image.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <list>
#include <mutex>
#include <thread>

namespace Quarn {
namespace Image {

namespace {

struct Entry {
    std::string file;
    std::unique_ptr<Image> image;
    std::exception_ptr error;
    // Set under the mutex together with image and error; take() waits for it.
    bool done = false;
};

/// The pictures given to start() and not taken yet, and the threads reading them. A list, so
/// that an entry stays where it is while another is added or taken.
struct Store {
    std::mutex mutex;
    std::condition_variable ready;
    std::list<Entry> entries;
    std::vector<std::thread> readers;

    ~Store() {
        for (std::thread& t : readers)
            t.join();
    }

    std::list<Entry>::iterator find(const std::string& file) {
        return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.file == file; });
    }
};

Store& store() {
    static Store s_Store;
    return s_Store;
}

void readAll(std::vector<Entry*> entries, std::function<Image*(const std::string&)> read) {
    Store& s = store();
    for (Entry* e : entries) {
        std::unique_ptr<Image> image;
        std::exception_ptr error;
        try {
            // Called without the lock, so take() of finished files and start() are not held up
            // while a picture decodes.
            image.reset(read(e->file));
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(s.mutex);
        e->image = std::move(image);
        e->error = error;
        e->done = true;
        // notify_all, because takers may be waiting on different files.
        s.ready.notify_all();
    }
}

} // namespace

void ImagePreload::start(const std::vector<std::string>& files,
                         std::function<Image*(const std::string&)> read) {
    Store& s = store();
    std::vector<Entry*> mine;
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const std::string& file : files)
        if (s.find(file) == s.entries.end()) {
            s.entries.push_back(Entry{file, nullptr, nullptr, false});
            // Points into the list, which keeps the element's address while other entries are
            // added or erased.
            mine.push_back(&s.entries.back());
        }
    if (!mine.empty())
        s.readers.emplace_back(readAll, std::move(mine), std::move(read));
}

std::unique_ptr<Image> ImagePreload::take(const std::string& file) {
    Store& s = store();
    std::unique_lock<std::mutex> lock(s.mutex);
    auto entry = s.find(file);
    if (entry == s.entries.end())
        return nullptr;
    s.ready.wait(lock, [&] { return entry->done; });
    std::unique_ptr<Image> image = std::move(entry->image);
    const std::exception_ptr error = entry->error;
    // Erased before the rethrow, so a later take() of the same file returns null and start() may
    // queue it again.
    s.entries.erase(entry);
    if (error)
        std::rethrow_exception(error);
    return image;
}

} // namespace Image
} // namespace Quarn
