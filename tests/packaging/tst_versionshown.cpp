/*
 * Starts the shell and checks that the login title label holds exactly the prefix, the expected
 * version and a build date in dd/mm/yyyy form.
 */
#include "app/ShellRig.h"

#include <QRegularExpression>
#include <QTest>

// The main window shows the version the package carries, with the build date.
class TestVersionShown : public QObject {
    Q_OBJECT

    static QString expected(const QString& prefix) {
        // Escaping makes the dot and the bar literal, and the anchors forbid any extra text.
        return QStringLiteral("^%1%2 del \\d\\d/\\d\\d/\\d{4}$")
            .arg(QRegularExpression::escape(prefix),
                 QRegularExpression::escape(ZELVANO_EXPECTED_VERSION));
    }

private slots:
    void mainWindowTitleStrip() {
        ShellRig rig;
        rig.start();
        const QString title = rig.ui().LabelTitoloLogin->text();
        QVERIFY2(QRegularExpression(expected(" ZELVA NEXT | v.")).match(title).hasMatch(),
                 qPrintable(title));
    }
};

QTEST_MAIN(TestVersionShown)
#include "tst_versionshown.moc"
