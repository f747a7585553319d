#include "common/TextFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Copying a finished file into place: all of it or nothing, also when the disk fills up.
class TestTextFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return f.fileName();
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(nessun file)");
    }

private slots:
    void cleanup() {
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    }

    // Sizes below and above the copy's pieces, and a target that is already there.
    void copiesTheWholeFile_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("replaces");
        QTest::newRow("small, new") << 3000 << false;
        QTest::newRow("small, replaced") << 3000 << true;
        QTest::newRow("several pieces, replaced") << (5 << 20) + 17 << true;
    }
    void copiesTheWholeFile() {
        QFETCH(int, size);
        QFETCH(bool, replaces);
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 % 251);
        const QString from = write("origine.xlsx", bytes);
        const QString to = dir.filePath("copia.xlsx");
        if (replaces)
            write("copia.xlsx", "vecchia copia più lunga di niente");
        QString reason;
        QVERIFY2(copyFileAtomically(from, to, &reason), qPrintable(reason));
        QCOMPARE(read(to), bytes);
    }

    // The disk fills up while the copy is written (the source was written before): the copy
    // fails and the earlier file stays, also when the whole copy fits in one small write.
    void aCopyCutShortFailsAndKeepsTheEarlierFile_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("one small write") << 6000;
        QTest::newRow("large pieces") << (3 << 20);
    }
    void aCopyCutShortFailsAndKeepsTheEarlierFile() {
        QFETCH(int, size);
        const QString from = write("origine.xlsx", QByteArray(size, 'x'));
        const QString to = write("copia.xlsx", "la copia di prima");
        QString reason;
        bool copied = true;
        {
            const FileSizeLimit diskFull(4000);
            copied = copyFileAtomically(from, to, &reason);
        }
        QVERIFY(!copied);
        QVERIFY(!reason.isEmpty());
        QCOMPARE(read(to), QByteArray("la copia di prima"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"copia.xlsx", "origine.xlsx"}));
    }

    void aMissingSourceOrFolderFails() {
        QString reason;
        QVERIFY(
            !copyFileAtomically(dir.filePath("manca.xlsx"), dir.filePath("copia.xlsx"), &reason));
        QVERIFY(!QFile::exists(dir.filePath("copia.xlsx")));
        const QString from = write("origine.xlsx", "abc");
        QVERIFY(!copyFileAtomically(from, dir.filePath("manca/copia.xlsx"), &reason));
        QVERIFY(!reason.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
