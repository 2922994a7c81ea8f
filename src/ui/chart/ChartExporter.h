#pragma once

#include "model/ChartFocus.h"
#include "model/Comparison.h"
#include "model/ComparisonList.h"
#include "store/FeatureFlags.h"
#include "store/Store.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

class QClipboard;
class QWidget;

namespace kv {

// Taking the chart away as a picture: the export card rendered to an image,
// its PNG, the clipboard, a saved file and a file for another program.
namespace ChartExporter {

// "Kestrelview – <name with / and : as -> – yyyy-MM-dd.png" (en dashes).
QString fileName(const QString &listName, const QDate &utcDay);
QString fileName(const QString &listName);

// The export card of the list and comparison, 2400 pixels wide at scale 2,
// always light. Works on copies: the page may change meanwhile.
QImage image(const ComparisonList &list, const Comparison &comparison, bool logScale, const ChartFocus &focus,
             const Store &store, const FeatureFlags &flags, const QDateTime &exported = QDateTime::currentDateTime());

// Empty when the image cannot be encoded.
QByteArray png(const QImage &image);

// The image itself and its PNG data ("image/png") on the clipboard.
void copy(const QImage &image, QClipboard *clipboard = nullptr);

// Writes the whole file or nothing (an existing file stays as it was on a
// failure); the reason when it failed.
std::optional<QString> write(const QString &path, const QByteArray &data);

// The user's Downloads folder; empty when there is none.
QString downloadsFolder();

// Lets the user save the image as a PNG file: a window-modal dialog that
// starts in Downloads with the export file name; a failed write is said in
// one line. The dialog belongs to `parent`: when the page goes away, so does
// the dialog, and nothing is written.
void save(QWidget *parent, const QImage &image, const QString &listName);

// Opens the image in the desktop's default image application, through a PNG
// file in a temporary folder that lasts until the application quits.
struct Opening {
    bool opened = false;
    QString path;  // the file written; empty when none could be
    QString error; // why no file could be written
};
Opening openInViewer(const QImage &image, const QString &listName);

} // namespace ChartExporter
} // namespace kv
