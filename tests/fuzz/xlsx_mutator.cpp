// Mutations that reach the reader's XML: a byte changed in a deflated part mostly
// makes bad deflate data, so half the time one part is taken out, mutated as plain
// text and the archive written again; otherwise the archive's own bytes are mutated,
// for the archive reader and the inflation guards.
#include <QByteArray>
#include <QList>
#include <cstdint>
#include <cstring>
#include <random>
#include <zip.h>

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

// Parts larger than this are left to the byte mutations (the inflation fixtures).
constexpr zip_uint64_t kLargestPart = 1 << 20;

struct Part {
    QByteArray name;
    QByteArray bytes;
};

// The parts of the archive in `data`, in its order; empty when it does not open or
// holds a part too large to rewrite.
QList<Part> partsOf(const uint8_t *data, size_t size)
{
    QList<Part> parts;
    zip_source_t *source = zip_source_buffer_create(data, size, 0, nullptr);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, nullptr) : nullptr;
    if (!archive) {
        if (source)
            zip_source_free(source);
        return {};
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_file_t *file = nullptr;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            st.size > kLargestPart || !(file = zip_fopen_index(archive, zip_uint64_t(i), 0))) {
            parts.clear();
            break;
        }
        Part part{QByteArray(st.name), QByteArray(qsizetype(st.size), '\0')};
        const zip_int64_t read = zip_fread(file, part.bytes.data(), st.size);
        zip_fclose(file);
        if (read != zip_int64_t(st.size)) {
            parts.clear();
            break;
        }
        parts << part;
    }
    zip_discard(archive); // frees the source too
    return parts;
}

// The archive holding `parts`; empty when libzip refused.
QByteArray archiveOf(const QList<Part> &parts)
{
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    zip_t *archive = target ? zip_open_from_source(target, ZIP_TRUNCATE, nullptr) : nullptr;
    if (!archive) {
        if (target)
            zip_source_free(target);
        return {};
    }
    zip_source_keep(target); // the written bytes outlive the archive
    bool ok = true;
    for (const Part &p : parts) {
        zip_source_t *s = zip_source_buffer(archive, p.bytes.constData(), zip_uint64_t(p.bytes.size()), 0);
        const zip_int64_t index = s ? zip_file_add(archive, p.name.constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 && s)
            zip_source_free(s);
        // Stored, not deflated: quicker to write and to read, and the next byte
        // mutations land in the text itself.
        ok = index >= 0 && zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0;
        if (!ok)
            break;
    }
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(target);
        return {};
    }
    QByteArray out;
    if (zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        out.resize(qsizetype(zip_source_tell(target)));
        zip_source_seek(target, 0, SEEK_SET);
        if (zip_source_read(target, out.data(), zip_uint64_t(out.size())) != zip_int64_t(out.size()))
            out.clear();
        zip_source_close(target);
    }
    zip_source_free(target);
    return out;
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    QList<Part> parts = random() % 2 ? partsOf(data, size) : QList<Part>();
    if (parts.isEmpty())
        return LLVMFuzzerMutate(data, size, maxSize);
    Part &part = parts[qsizetype(random() % parts.size())];
    const size_t room = size_t(part.bytes.size()) * 2 + 64;
    const size_t length = size_t(part.bytes.size());
    part.bytes.resize(qsizetype(room));
    part.bytes.resize(qsizetype(LLVMFuzzerMutate(reinterpret_cast<uint8_t *>(part.bytes.data()), length, room)));
    const QByteArray archive = archiveOf(parts);
    if (archive.isEmpty() || size_t(archive.size()) > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, archive.constData(), size_t(archive.size()));
    return size_t(archive.size());
}
