// Another program's view of the add-in list, through the shared library alone:
//   kv_addin_client add CLASS TITLE VIEWS METHOD | list | remove CLASS
// "list" prints one line per add-in: position, class, title, views and method, separated by "|".
#include <stockkeeper/AddIns.h>

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

static void print(FILE *to, const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), to);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    try {
        kv::Add_Ins addIns;
        if (command == QLatin1String("add") && args.size() == 5) {
            const auto added = addIns.Add(args[1], args[2], args[3].toInt(), args[4]);
            print(stdout, QStringLiteral("added %1 (%2 entries)").arg(added->ClassName()).arg(addIns.Count()));
            return 0;
        }
        if (command == QLatin1String("list") && args.size() == 1) {
            int position = 0;
            for (const auto &a : addIns.NewEnum())
                print(stdout, QStringList{QString::number(++position), a->ClassName(), a->Title(),
                                          QString::number(a->Views()), a->MajorMethod()}
                                  .join(QLatin1Char('|')));
            return 0;
        }
        if (command == QLatin1String("remove") && args.size() == 2) {
            // Entries read from the store carry no key: find the class by walking the list.
            int position = 0;
            for (const auto &a : addIns.NewEnum()) {
                ++position;
                if (a->ClassName().compare(args[1], Qt::CaseInsensitive) == 0) {
                    addIns.Remove(position);
                    print(stdout, QStringLiteral("removed %1").arg(args[1]));
                    return 0;
                }
            }
            print(stderr, QStringLiteral("not registered: %1").arg(args[1]));
            return 2;
        }
    } catch (const kv::AddInError &e) {
        print(stderr, QStringLiteral("error %1: %2").arg(e.number()).arg(e.description()));
        return 1;
    }
    print(stderr, QStringLiteral("usage: kv_addin_client add CLASS TITLE VIEWS METHOD | list | remove CLASS"));
    return 64;
}
