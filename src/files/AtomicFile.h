#pragma once

#include "est11files_export.h"

#include <QString>

#include <memory>
#include <stdexcept>

class QIODevice;

namespace files {

/// A file could not be written; what() says so in the active language, naming the file and why.
class EST11FILES_EXPORT WriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The text of a failed write of `fileName` in the active language, with the system's reason for
/// `systemError` (an errno value).
EST11FILES_EXPORT QString writeErrorText(const QString &fileName, int systemError);

/// Throws WriteError when `fileName` may not be written: it exists and is not a regular file (a
/// folder, a FIFO, a device, a dangling link), or it is an open database or one of its side files.
/// A link to a regular file is followed: the file it names is the one replaced.
EST11FILES_EXPORT void checkTarget(const QString &fileName);

/// A file written whole or not at all. The data goes to a new temporary file in the target's folder
/// (unnamed where the file system allows it, else a hidden unique name made exclusively, never
/// through a link); commit() flushes and syncs it and renames it over the target in one step. Until
/// then, and after any failure, the target is untouched and the temporary file is removed, also
/// when the object is destroyed without commit(). Every write, the sync and the close are checked.
///
/// A new file gets the usual permissions (0666 less the umask); a replaced one keeps its own.
class EST11FILES_EXPORT AtomicFile
{
public:
    /// Unnamed: no name in the folder until commit(), so a killed process leaves nothing behind
    /// (where the file system cannot, a named one is made instead). Named: a hidden unique name from
    /// the start, which a killed process leaves behind.
    enum class Temporary { Unnamed, Named };

    /// Checks the target (checkTarget) and creates the temporary file. Throws WriteError.
    explicit AtomicFile(const QString &fileName, Temporary temporary = Temporary::Unnamed);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    /// The file the data goes to in the end: `fileName` made absolute, links followed.
    QString fileName() const;

    /// Where to write, open for writing; failures are kept and reported by commit().
    QIODevice &device();

    /// A name that opens the temporary file, for writers that take a file name and open it
    /// themselves (valid until commit()). What they write there counts only if it is still the
    /// file this object made.
    QString temporaryPath() const;

    /// Throws WriteError with the system's reason when a write to device() has failed.
    void checkWrites();

    /// Makes the data the target's content in one step. Throws WriteError; the target is then
    /// unchanged and the temporary file gone.
    void commit();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace files
