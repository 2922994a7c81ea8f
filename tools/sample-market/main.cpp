// Serves generated sample market data and the curated catalogue on 127.0.0.1,
// for the demo run and screenshot tests. Not real market prices.
#include "support/FakeMarket.h"

#include "model/AtomicFile.h"
#include "model/InternetTime.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sample-market"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves generated sample market data on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: chosen by the system)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("Write the port to this file once listening."),
                                            QStringLiteral("PATH"));
    const QCommandLineOption nowOption(QStringLiteral("now"),
                                       QStringLiteral("Serve the market as of this time (e.g. 2025-06-18T20:00:00Z)."),
                                       QStringLiteral("TIME"));
    parser.addOptions({portOption, portFileOption, nowOption});
    // process() answers --help itself and exits on unknown options, so the lines below see only
    // known options.
    parser.process(app);

    bool ok = false;
    // The default "0" lets the system choose the port; the 65535 limit keeps the quint16 cast
    // below from wrapping, where 70000 would become 4464.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "sample-market: invalid port \"%s\"\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    kv::test::FakeMarket::Options options;
    // Without --now, options.now keeps the default from FakeMarket::Options; an unparsable time
    // leaves it empty, which is caught just below.
    if (parser.isSet(nowOption)) {
        options.now = kv::parseInternetTime(parser.value(nowOption));
        if (!options.now) {
            std::fprintf(stderr, "sample-market: invalid time \"%s\"\n", qPrintable(parser.value(nowOption)));
            return 2;
        }
    }

    kv::test::FakeMarket market(options);
    // Listening comes before the port file is written, so with port 0 market.port() is the port
    // the system actually chose.
    if (!market.listen(quint16(port))) {
        std::fprintf(stderr, "sample-market: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    if (parser.isSet(portFileOption)) {
        // The file holds the port and a newline, so port 54321 is written as "54321\n"; a failed
        // write ends the program with exit code 1.
        const auto written = kv::writeFileAtomically(parser.value(portFileOption), QByteArray::number(market.port()) + '\n');
        if (!written) {
            std::fprintf(stderr, "sample-market: %s\n", qPrintable(written.error().text));
            return 1;
        }
    }
    std::printf("Serving sample market data on %s\n", qPrintable(market.origin().toString()));
    // stdout to a pipe is fully buffered, and exec() below returns only when the application
    // quits, so without this flush the line would not reach a reader.
    std::fflush(stdout);
    return app.exec();
}
