// GLib first: its headers name struct members after words that Qt defines as macros.
#include <libgcab.h>

#include "maintenance/Cabinet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <future>

namespace kv::Cabinet {

namespace {

// Owns one reference of a GLib object.
template<typename T> struct Ref
{
    T *p = nullptr;
    Ref() = default;
    explicit Ref(T *object) : p(object) {}
    ~Ref()
    {
        if (p)
            g_object_unref(p);
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    T *get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Owns a GLib error and turns it into the text the caller reports.
struct Error
{
    GError *e = nullptr;
    ~Error()
    {
        if (e)
            g_error_free(e);
    }
    GError **out() { return &e; }
    bool fail(QString *error, const QString &fallback) const
    {
        if (error)
            *error = e && e->message ? QString::fromUtf8(e->message) : fallback;
        return false;
    }
};

GFile *fileAt(const QString &path)
{
    return g_file_new_for_path(QFile::encodeName(path).constData());
}

// The file an unpacking takes out, and its name in the private folder.
struct Choice
{
    GCabFile *wanted = nullptr;
    QByteArray name;
};

// The library reports no progress within a file: the work runs on a thread of its own while the
// caller's thread lets its window messages run.
bool whileWaiting(std::function<bool()> work, const std::function<void()> &progress)
{
    if (!progress)
        return work();
    auto done = std::async(std::launch::async, std::move(work));
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        progress();
    return done.get();
}

// The one file of a loaded cabinet; nullptr when it holds none or more than one.
GCabFile *onlyFile(GCabCabinet *cabinet)
{
    GCabFile *only = nullptr;
    int count = 0;
    GPtrArray *folders = gcab_cabinet_get_folders(cabinet);
    for (guint i = 0; folders && i < folders->len; ++i) {
        GSList *files = gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, i)));
        for (GSList *f = files; f; f = f->next, ++count)
            only = GCAB_FILE(f->data);
        g_slist_free(files);
    }
    return count == 1 ? only : nullptr;
}

// Takes only the file we expect, under our own name: a name inside the cabinet never picks the path.
gboolean chooseExtracted(GCabFile *file, gpointer data)
{
    const auto *choice = static_cast<const Choice *>(data);
    if (file != choice->wanted)
        return FALSE;
    gcab_file_set_extract_name(file, choice->name.constData());
    return TRUE;
}

bool packNow(const QString &source, const QString &name, const QString &target, QString *error)
{
    const qint64 size = QFileInfo(source).size();
    if (!QFileInfo(source).isFile() || size > kLargestFile) {
        if (error)
            *error = QStringLiteral("文件太大,不能压缩为一个文件柜.");
        return false;
    }
    Error e;
    Ref<GFile> input(fileAt(source));
    Ref<GFile> output(fileAt(target));
    Ref<GCabCabinet> cabinet(gcab_cabinet_new());
    Ref<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    Ref<GCabFile> file(gcab_file_new_with_file(name.toUtf8().constData(), input.get()));
    if (!gcab_folder_add_file(folder.get(), file.get(), FALSE, nullptr, e.out())
        || !gcab_cabinet_add_folder(cabinet.get(), folder.get(), e.out()))
        return e.fail(error, QStringLiteral("数据压缩过程发生错误."));
    Ref<GFileOutputStream> stream(g_file_create(output.get(), G_FILE_CREATE_PRIVATE, nullptr, e.out()));
    if (!stream)
        return e.fail(error, QStringLiteral("数据压缩过程发生错误."));
    const bool written = gcab_cabinet_write_simple(cabinet.get(), G_OUTPUT_STREAM(stream.get()), nullptr, nullptr,
                                                   nullptr, e.out())
                         && g_output_stream_close(G_OUTPUT_STREAM(stream.get()), nullptr, e.out());
    if (!written) {
        QFile::remove(target);
        return e.fail(error, QStringLiteral("数据压缩过程发生错误."));
    }
    return true;
}

bool unpackNow(const QString &source, const QString &target, QString *error)
{
    const QString damaged = QStringLiteral("文件柜已损坏或无法识别.");
    Error e;
    Ref<GFile> input(fileAt(source));
    Ref<GFileInputStream> stream(g_file_read(input.get(), nullptr, e.out()));
    if (!stream)
        return e.fail(error, damaged);
    Ref<GCabCabinet> cabinet(gcab_cabinet_new());
    if (!gcab_cabinet_load(cabinet.get(), G_INPUT_STREAM(stream.get()), nullptr, e.out()))
        return e.fail(error, damaged);
    GCabFile *file = onlyFile(cabinet.get());
    if (!file) {
        if (error)
            *error = damaged;
        return false;
    }
    // A private folder beside the target: the file comes out where no one else can reach it, on the
    // same file system, so it takes the target's name in one rename.
    const QFileInfo targetInfo(target);
    QTemporaryDir work(QDir(targetInfo.absolutePath()).filePath(QStringLiteral(".cabinet-XXXXXX")));
    if (!work.isValid()) {
        if (error)
            *error = work.errorString();
        return false;
    }
    Choice choice{file, QByteArrayLiteral("payload")};
    Ref<GFile> folder(fileAt(work.path()));
    if (!gcab_cabinet_extract_simple(cabinet.get(), folder.get(), chooseExtracted, &choice, nullptr, e.out()))
        return e.fail(error, damaged);
    const QString extracted = work.filePath(QStringLiteral("payload"));
    if (QFileInfo(extracted).size() != qint64(gcab_file_get_size(file)) || QFileInfo::exists(target)) {
        if (error)
            *error = damaged;
        return false;
    }
    QFile::setPermissions(extracted, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(extracted, target)) {
        if (error)
            *error = QStringLiteral("不能保存解压缩的文件.");
        return false;
    }
    return true;
}

} // namespace

bool pack(const QString &source, const QString &name, const QString &target, QString *error,
          const std::function<void()> &progress)
{
    return whileWaiting([&] { return packNow(source, name, target, error); }, progress);
}

bool unpack(const QString &source, const QString &target, QString *error, const std::function<void()> &progress)
{
    return whileWaiting([&] { return unpackNow(source, target, error); }, progress);
}

} // namespace kv::Cabinet
