// The arguments every quenvol-admin command reads alike: a wrong one gives the
// command's usage, what was wrong beneath it, and status 2 before anything is
// touched; --help its help; a company code that would lead out of the data
// folder is refused.
#include "admin_run.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

TEST(AdminArguments, WrongArgumentsGiveTheUsageAndHelpIsAnsweredFirst)
{
    const QStringList wrong[] = {
        {"init", "--server"},                       // an option without its value
        {"init", "DEMO"},                           // a data folder needs the company too
        {"upgrade", "solo-una-cartella"},           // too few
        {"inspect", "a.mdb", "b.mdb"},              // too many
        {"history", "dati", "DEMO", "--nessuna"},   // an unknown switch
        {"copy", "da", " ", "DEMO"},                // a blank operand
    };
    for (const QStringList& arguments : wrong) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const AdminRun run = Admin(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.startsWith("uso: quenvol-admin " + arguments[0])) << run.err.toStdString();
        EXPECT_EQ(run.out, "");
    }
    const AdminRun help = Admin({"import", "x", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("uso: quenvol-admin import")) << help.out.toStdString();
}

TEST(AdminArguments, UnderTheUsageTheWrongArgumentIsNamed)
{
    const std::pair<QStringList, QString> wrong[] = {
        {{"guard", "dbname=quenvol", "--limite", "5"}, "quenvol-admin guard: opzione sconosciuta: --limite\n"},
        {{"guard", "dbname=quenvol", "--limit"}, "quenvol-admin guard: --limit vuole un valore\n"},
        {{"guard", "dbname=quenvol", "30"}, "quenvol-admin guard: argomenti in più: 30\n"},
        {{"guard"}, "quenvol-admin guard: mancano degli argomenti\n"},
    };
    for (const auto& [arguments, told] : wrong) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const AdminRun run = Admin(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.endsWith(told)) << run.err.toStdString();
    }
}

TEST(AdminInit, ACompanyCodeNoFolderSchemaOrIniFileCanHoldIsRefusedBeforeAnyFileIsCreated)
{
    QTemporaryDir top;
    for (const QString& code : QStringList{".", "..", "../x", "A/B", " X", "X ", QString(63, 'D') + "1", "\u0141ODZ"}) {
        SCOPED_TRACE(code.toStdString());
        const AdminRun run = Admin({"init", top.filePath("dati"), code});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains("CODICE SOCIETA' NON VALIDO")) << run.err.toStdString();
        EXPECT_EQ(QDir(top.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
}

// One rule for a company code, on every command and every system, before any
// folder, file or connection is touched.
TEST(AdminCompanyCode, EveryCommandRefusesACodeThatLeavesItsFolderOrThatWindowsOrTheServerReserves)
{
    const QStringList codes{"..\\Dati\\DEMO", "A\\B", "C:DEMO", "A..B", "TRAIL.", "TRAIL ", "CON", "nul",
                            "AUX.txt", "COM1", "lpt9.dat", "pg_x", "PUBLIC", "information_schema"};
    QTemporaryDir top;
    const QString folder = top.filePath("dati"), server = "host=" + top.filePath("nessuno") + " dbname=quenvol";
    const QString jet = top.filePath("suite.mdb"), output = top.filePath("stampa.pdf");
    const QList<QStringList> commands{
        {"setup", folder, "%"},
        {"setup", "--server", server, "%"},
        {"init", folder, "%"},
        {"init", "--server", server, "%"},
        {"copy", folder, top.filePath("altra"), "%"},
        {"backup", folder, "%", top.filePath("copie")},
        {"verify", folder, "%"},
        {"seal", server, "%"},
        {"history", folder, "%"},
        {"print", "pages", folder, "%", "R1", "ARRIVI", "1", "2", "--output", output},
        {"upgrade", server, "%"},
        {"grant", server, "%", "operatori"},
        {"import", jet, folder, "%"},
    };
    for (const QStringList& command : commands)
        for (const QString& code : codes) {
            QStringList arguments = command;
            arguments.replace(arguments.indexOf("%"), code);
            SCOPED_TRACE(arguments.join(' ').toStdString());
            const AdminRun run = Admin(arguments);
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(run.err.startsWith("quenvol-admin: CODICE SOCIETA' NON VALIDO: \"" + code + "\" "))
                << run.err.toStdString();
            EXPECT_EQ(QDir(top.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        }
}

// backup names what it refuses without ever showing a connection string's
// values, and makes no folder path above the backup folder.
TEST(AdminBackup, AnUnreadableConnectionStringOrAMissingParentFolderIsRefusedWithoutShowingValues)
{
    QTemporaryDir scratch;
    for (const QString& server : {QStringLiteral("postgresql://u:S3cr3tPw@[bad/quenvol"),
                                  QStringLiteral("host=/tmp password=Mia Segreta")}) {
        const AdminRun run = Admin({"backup", server, "DEMO", scratch.path()});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains("non si può leggere")) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("S3cr3tPw") || run.err.contains("Segreta") || run.out.contains("Segreta"))
            << run.err.toStdString();
    }
    ASSERT_EQ(Admin({"init", scratch.path(), "DEMO"}).status, 0);
    const QString deep = scratch.filePath("manca/copie");
    const AdminRun run = Admin({"backup", scratch.path(), "DEMO", deep});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quenvol-admin: la cartella " + scratch.filePath("manca") +
                           " non esiste: la copia non viene fatta\n");
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath("manca")));
}

TEST(AdminArguments, AConnectionStringWithAPasswordIsRefusedByEveryCommandNamingThePasswordFile)
{
    // Nothing listens on the socket folder: a refusal that came from a try to
    // connect would be another text.
    QTemporaryDir nowhere;
    const QStringList strings = {
        QStringLiteral("host=%1 dbname=postgres user=anna password=segreta").arg(nowhere.path()),
        QStringLiteral("postgresql://anna:segreta@localhost/postgres?host=%1").arg(nowhere.path()),
    };
    const QList<QStringList> commands = {{"history", "%1", "DEMO"}, {"init", "--server", "%1", "DEMO"},
                                         {"copy", nowhere.path(), "%1", "DEMO"}};
    for (const QString& conninfo : strings)
        for (QStringList arguments : commands) {
            arguments.replaceInStrings("%1", conninfo);
            SCOPED_TRACE(arguments.join(' ').toStdString());
            const AdminRun run = Admin(arguments);
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(run.err.contains("la stringa di connessione contiene una password")) << run.err.toStdString();
#ifdef _WIN32
            EXPECT_TRUE(run.err.contains("\\postgresql\\pgpass.conf")) << run.err.toStdString();
#else
            EXPECT_TRUE(run.err.contains(QDir::homePath() + "/.pgpass")) << run.err.toStdString();
#endif
            EXPECT_TRUE(run.err.contains("PGPASSFILE")) << run.err.toStdString();
            EXPECT_FALSE(run.err.contains("segreta") || run.out.contains("segreta")) << run.err.toStdString();
        }
}
