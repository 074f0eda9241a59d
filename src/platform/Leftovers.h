#pragma once
// Files and folders a program keeps only while it works (a PDF's part file, a bill's spool folder),
// told apart from those a program killed or switched off in the middle left behind.
#include <QDir>
#include <QString>
#include <functional>

namespace kv {

// Marks a file or folder as in use for as long as the mark lives: a lock on it that removeLeftovers
// in this or another program sees, and that ends with the program however it ends.
class InUseMark
{
public:
    InUseMark() = default;
    explicit InUseMark(const QString &path);
    ~InUseMark() { release(); }
    InUseMark(InUseMark &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    InUseMark &operator=(InUseMark &&other) noexcept;
    InUseMark(const InUseMark &) = delete;
    InUseMark &operator=(const InUseMark &) = delete;

    void release();

private:
    int m_fd = -1;
};

// Removes the entries of folder of the given kinds whose names isLeftover accepts and that no
// InUseMark holds. An entry changed in the last minute stays all the same, in case its program has
// made it and not marked it yet. Links are neither followed nor removed; a folder goes with all it
// holds.
void removeLeftovers(const QString &folder, QDir::Filters kinds, const std::function<bool(const QString &name)> &isLeftover);

} // namespace kv
