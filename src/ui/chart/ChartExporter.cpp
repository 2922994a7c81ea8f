/*
 * Turns a rendered chart image into forms a user can take away: PNG bytes from png(), the
 * clipboard through copy(), a file chosen in a save dialog, or a temporary file handed to the
 * desktop's viewer. Each of these goes through png(). The file paths also go through write(),
 * which uses QSaveFile to replace the target in one step. fileName() gives every file the same
 * dated name.
 */
#include "ui/chart/ChartExporter.h"

#include "model/DateLabel.h"

#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace kv::ChartExporter {

QString fileName(const QString &listName, const QDate &utcDay)
{
    QString name = listName;
    // Slashes and colons become hyphens, so "Tech/AI: Q1" becomes "Tech-AI- Q1".
    name.replace(u'/', u'-').replace(u':', u'-');
    return QStringLiteral("Kestrelview – ") + name + QStringLiteral(" – ") +
           utcDay.toString(u"yyyy-MM-dd") + QStringLiteral(".png");
}

// The date is the current day in UTC, not the local day.
QString fileName(const QString &listName) { return fileName(listName, QDateTime::currentDateTimeUtc().date()); }

QByteArray png(const QImage &image)
{
    // A null image, or one the PNG writer rejects, gives empty bytes, and every caller checks for
    // that.
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

void copy(const QImage &image, QClipboard *clipboard)
{
    // Falls back to the application's clipboard when none is passed.
    if (!clipboard)
        clipboard = QGuiApplication::clipboard();
    auto *data = new QMimeData;
    data->setImageData(image);
    // Without PNG data the clipboard keeps the image alone.
    if (const QByteArray bytes = png(image); !bytes.isEmpty())
        data->setData(QStringLiteral("image/png"), bytes);
    // The clipboard takes ownership of the mime data, which is why it is allocated with new and
    // never deleted here.
    clipboard->setMimeData(data);
}

std::optional<QString> write(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write cancels the save, so the target file is left as it was.
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    // commit() is where the new file takes the old one's place; a failure there is reported like
    // the others.
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

QString downloadsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // A configured folder that does not exist counts as none, so the dialog keeps its default
    // directory.
    return QDir(folder).exists() ? folder : QString();
}

void save(QWidget *parent, const QImage &image, const QString &listName)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Save as PNG"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("chartExportSaveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PNG image (*.png)"));
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->setWindowModality(Qt::WindowModal);
    if (const QString downloads = downloadsFolder(); !downloads.isEmpty())
        dialog->setDirectory(downloads);
    dialog->selectFile(fileName(listName));
    // The image travels with the dialog; the page may be gone when it closes.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [dialog, image](const QString &path) {
        // An empty path from the dialog writes nothing.
        if (path.isEmpty())
            return;
        const QByteArray bytes = png(image);
        // Encoding happens only once a path has been chosen.
        const std::optional<QString> error =
            bytes.isEmpty() ? std::optional(QStringLiteral("the image could not be encoded")) : write(path, bytes);
        if (!error)
            return;
        // The warning is parented to the dialog's parent, because the dialog deletes itself on
        // close.
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Save as PNG"),
                                    QStringLiteral("Couldn't save the chart image: %1").arg(*error), QMessageBox::Ok,
                                    dialog->parentWidget());
        box->setObjectName(QStringLiteral("chartExportSaveFailure"));
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
    });
    dialog->open();
}

Opening openInViewer(const QImage &image, const QString &listName)
{
    // One folder for the application's life: the viewer reads the file
    // after this returns.
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("kestrelview-XXXXXX")));
    // The static folder is created on the first call, and as a QTemporaryDir it is removed with
    // its files when destroyed at program exit.
    Opening out;
    const QByteArray bytes = png(image);
    // Each failure fills error and leaves path empty, which is how callers tell a file that was
    // never written from a viewer that would not open.
    if (!folder.isValid()) {
        out.error = folder.errorString();
        return out;
    }
    if (bytes.isEmpty()) {
        out.error = QStringLiteral("the image could not be encoded");
        return out;
    }
    // Exporting the same list twice on one day uses the same name, so the earlier file is
    // replaced.
    const QString path = folder.filePath(fileName(listName));
    if (const std::optional<QString> error = write(path, bytes)) {
        out.error = *error;
        return out;
    }
    out.path = path;
    // opened only reports whether the desktop accepted the URL; the file stays in either case.
    out.opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return out;
}

} // namespace kv::ChartExporter
