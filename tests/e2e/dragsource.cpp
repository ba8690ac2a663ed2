// A stand-in for a file manager in the end-to-end test: a small window that, pressed with the mouse, drags the
// file named on its command line as a file manager would (a text/uri-list), then ends.
// Usage: dragsource <file>

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource final : public QWidget
{
public:
    explicit DragSource(QString file) : m_file(std::move(file))
    {
        setWindowTitle(QStringLiteral("dragsource"));
        resize(160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(QFileInfo(m_file).absoluteFilePath())});
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        // What became of the drag, for the script's log: 1 when the calculator took the file.
        std::fprintf(stderr, "dragsource: drop action %d\n", int(done));
        QApplication::quit();
    }

private:
    QString m_file;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.move(900, 700);
    source.show();
    return app.exec();
}
