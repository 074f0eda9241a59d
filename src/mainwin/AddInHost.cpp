/*
 * Turns the main window's view state into a context and a menu for add-ins, and runs a chosen
 * add-in from its plugin. RunAddIn looks up the entry, finds the plugin by its metadata, has the
 * factory create the object, writes the context into its properties and then calls its method. The
 * helpers report a failed step by throwing RunFailure, and RunAddIn turns that and whatever the
 * add-in throws into one message. Property and method names are matched exactly first and without
 * case second.
 */
#include "mainwin/AddInHost.h"

#include "addins/AddInInterface.h"
#include "platform/UserService.h"
#include "core/DocKind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QStandardPaths>
#include <memory>

namespace kv {

namespace {

// A step of the run that failed, with the text the user sees.
struct RunFailure
{
    QString description;
};

// Returns the class name as the plugin spells it, or "" when the interface id differs or the class
// is not listed. The declared spelling matters because createObject hands it to the factory.
QString metaDataClassName(const QJsonObject &metaData, const QString &className)
{
    if (metaData.value(QStringLiteral("IID")).toString() != QLatin1String(KV_ADDIN_FACTORY_IID))
        return {};
    const QJsonArray names =
        metaData.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("ClassNames")).toArray();
    for (const QJsonValue &name : names)
        if (name.toString().compare(className, Qt::CaseInsensitive) == 0)
            return name.toString();
    return {};
}

QObject *createObject(const QString &pluginFile, const QString &className)
{
    // Destroying a QPluginLoader does not unload its library, so the returned object's code stays
    // in memory after this function ends.
    QPluginLoader loader(pluginFile);
    const QString declared = metaDataClassName(loader.metaData(), className);
    // The root instance belongs to Qt and must not be deleted; only the object made by the factory
    // passes to the caller.
    QObject *root = loader.instance();
    if (!root)
        throw RunFailure{QStringLiteral("不能创建加载项对象 %1: %2").arg(className, loader.errorString())};
    // A root that is no AddInFactory ends in the same failure as a factory that returns null.
    auto *factory = qobject_cast<AddInFactory *>(root);
    QObject *object = factory ? factory->createAddIn(declared) : nullptr;
    if (!object)
        throw RunFailure{QStringLiteral("不能创建加载项对象 %1: 插件没有创建该对象。").arg(className)};
    return object;
}

int propertyIndex(const QMetaObject *meta, const char *name)
{
    const int exact = meta->indexOfProperty(name);
    if (exact >= 0)
        return exact;
    // Inherited properties have the lower indexes, so counting down lets the most derived class
    // win among names differing only in case.
    for (int i = meta->propertyCount() - 1; i >= 0; --i)
        if (qstricmp(meta->property(i).name(), name) == 0)
            return i;
    return -1;
}

// Written through the object's own meta-call, so that an exception a setter throws reaches us
// without passing through Qt's frames.
void writeProperty(QObject *object, const QString &className, const char *name, QVariant value)
{
    const QMetaObject *meta = object->metaObject();
    const int index = propertyIndex(meta, name);
    if (index < 0 || !meta->property(index).isWritable())
        throw RunFailure{QStringLiteral("加载项对象 %1 不支持属性 %2。").arg(className, QLatin1String(name))};
    // A meta-call does no type checking, so data must point at exactly the property's type: the
    // QVariant itself for a QVariant property, otherwise the converted content. The parameter is
    // taken by value because convert changes it in place.
    const QMetaType type = meta->property(index).metaType();
    void *data = nullptr;
    if (type == QMetaType::fromType<QVariant>()) {
        data = &value;
    } else {
        if (value.metaType() != type && !value.convert(type))
            throw RunFailure{
                QStringLiteral("加载项对象 %1 拒绝了属性 %2 的值。").arg(className, QLatin1String(name))};
        data = value.data();
    }
    int status = -1;
    int flags = 0;
    // This is the argument layout QMetaProperty::write uses: data, variant, status, flags.
    void *argv[] = {data, &value, &status, &flags};
    object->qt_metacall(QMetaObject::WriteProperty, index, argv);
}

// Finds a public, parameterless slot or invokable method. An exact match returns at once, while a
// match differing only in case is kept until the loop ends: asked for "Run", a class with "run"
// and "Run" yields "Run" whatever their order.
int methodIndex(const QMetaObject *meta, const QString &name)
{
    int found = -1;
    // From the most derived class down, as Qt looks members up; QObject's own members (deleteLater,
    // ...) are not the add-in's methods.
    for (int i = meta->methodCount() - 1; i >= QObject::staticMetaObject.methodCount(); --i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == QMetaMethod::Signal || m.access() != QMetaMethod::Public || m.parameterCount() != 0)
            continue;
        const QString methodName = QString::fromLatin1(m.name());
        if (methodName == name)
            return i;
        if (found < 0 && methodName.compare(name, Qt::CaseInsensitive) == 0)
            found = i;
    }
    return found;
}

void callMethod(QObject *object, const QString &className, const QString &name)
{
    const int index = methodIndex(object->metaObject(), name);
    if (index < 0)
        throw RunFailure{QStringLiteral("加载项对象 %1 不支持方法 %2。").arg(className, name)};
    void *argv[] = {nullptr}; // the result is ignored
    // A direct call: the method runs on the calling thread and has finished when this returns.
    object->qt_metacall(QMetaObject::InvokeMetaMethod, index, argv);
}

QString raisedText(const char *what, const QString &className)
{
    const QString text = QString::fromUtf8(what ? what : "");
    return text.isEmpty() ? QStringLiteral("加载项 %1 运行出错。").arg(className) : text;
}

} // namespace

AddInViewMask AddInAppView(int goodDir, int summaryMode, int stockViewKind)
{
    // A kind outside its range adds no bit, which also keeps negative values out of the shifts.
    AddInViewMask mask = 0;
    if (goodDir >= DocKind::StockIn && goodDir <= DocKind::ProfitView)
        mask += aivIn << goodDir;
    if (summaryMode > 0)
        mask += aivCompact;
    if (stockViewKind >= 0 && stockViewKind <= 3)
        mask += aivStock << stockViewKind;
    return mask;
}

QString AddInNumberField(int goodDir)
{
    switch (goodDir) {
    case 0: return QStringLiteral("入库单号");
    case 1: return QStringLiteral("出库单号");
    case 2: return QStringLiteral("调拨单号");
    case 3: return QStringLiteral("处理单号");
    default: return {};
    }
}

AddInContext MakeAddInContext(const AddInViewState &views)
{
    AddInContext context;
    context.DataFile = views.dataFile;
    context.StartDate = views.viewDates[0];
    context.EndDate = views.viewDates[1];
    context.TimeStep = views.timeStep;
    context.AppSum = views.summaryMode;
    context.DynamicFilter = views.viewFilter[0];
    context.StaticFilter = views.viewFilter[1];
    const QString field = AddInNumberField(views.goodDir);
    // Summary rows carry no document number; reading one would stop the add-in from starting.
    if (!field.isEmpty() && views.summaryMode == 0 && views.currentRecordField) {
        // A nullopt leaves Number empty, and the run goes ahead without a document number.
        if (const std::optional<QString> number = views.currentRecordField(field))
            context.Number = *number;
    }
    context.AppView = AddInAppView(views.goodDir, views.summaryMode, views.stockViewKind);
    return context;
}

bool AddInSuitsViews(AddInViewMask views, int goodDir, int stockViewKind)
{
    // Summary mode is passed as 0, so its bit cannot make an add-in visible; one shared
    // record-view or stock-view bit is enough.
    const AddInViewMask current = AddInAppView(goodDir, 0, stockViewKind);
    return (views & current) != 0;
}

AddInMenu BuildAddInMenu(const Add_Ins &addIns, int goodDir, int stockViewKind)
{
    AddInMenu menu;
    for (const std::shared_ptr<Add_In> &addIn : addIns.NewEnum()) {
        AddInMenuItem item;
        item.title = addIn->Title();
        item.visible = AddInSuitsViews(addIn->Views(), goodDir, stockViewKind);
        menu.separatorVisible = menu.separatorVisible || item.visible;
        // Hidden entries are appended too, so the list keeps the order and length of addIns.
        // Leaving them out would shift later entries away from the positions RunAddIn expects.
        menu.items.append(item);
    }
    return menu;
}

QStringList DefaultAddInFolders()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    // The order is the search order of PluginFileFor. With the program in /opt/app/bin the second
    // folder is /opt/app/lib/stockkeeper/addins.
    QStringList folders{QDir(programDir).filePath(QStringLiteral("addins")),
                        QDir::cleanPath(programDir + QStringLiteral("/../lib/stockkeeper/addins"))};
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty())
        folders.append(QDir(data).filePath(QStringLiteral("addins")));
    folders.removeDuplicates();
    return folders;
}

// Only a reference to ui is kept, so it must outlive the host.
AddInHost::AddInHost(UserService &ui, QStringList folders) : m_ui(ui), m_folders(std::move(folders)) {}

// Folders are searched in list order and files by name, and the first plugin declaring the class
// wins. A folder that does not exist simply gives no files.
QString AddInHost::PluginFileFor(const QString &className) const
{
    for (const QString &folder : m_folders) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &file : files) {
            if (!QLibrary::isLibrary(file.fileName()))
                continue;
            const QPluginLoader loader(file.absoluteFilePath());
            if (!metaDataClassName(loader.metaData(), className).isEmpty())
                return file.absoluteFilePath();
        }
    }
    return {};
}

bool AddInHost::RunAddIn(const Add_Ins &addIns, int index, const AddInContext &context)
{
    // Declared outside the try block so the object outlives the handlers and is released on
    // return, after any message.
    std::unique_ptr<QObject> object;
    QString failure;
    QString className;
    try {
        // Positions start at 1; 0 or Count + 1 makes Item throw an AddInError, which is reported
        // below.
        const std::shared_ptr<Add_In> addIn = addIns.Item(index);
        className = addIn->ClassName();
        const QString pluginFile = PluginFileFor(className);
        if (pluginFile.isEmpty())
            throw RunFailure{
                QStringLiteral("不能创建加载项对象 %1: 加载项文件夹中没有声明该类的插件。").arg(className)};
        object.reset(createObject(pluginFile, className));
        QObject *o = object.get();
        // The first property that fails ends the run, so the method is called only after all the
        // writes went through.
        writeProperty(o, className, "DataFile", context.DataFile);
        writeProperty(o, className, "StartDate", context.StartDate);
        writeProperty(o, className, "EndDate", context.EndDate);
        writeProperty(o, className, "TimeStep", context.TimeStep);
        writeProperty(o, className, "AppSum", context.AppSum);
        writeProperty(o, className, "DynamicFilter", context.DynamicFilter);
        writeProperty(o, className, "StaticFilter", context.StaticFilter);
        writeProperty(o, className, "Number", context.Number);
        writeProperty(o, className, "AppView", context.AppView);
        callMethod(o, className, addIn->MajorMethod());
    } catch (const RunFailure &f) {
        failure = f.description;
    } catch (const AddInError &e) {
        failure = e.description();
    } catch (const std::exception &e) {
        failure = raisedText(e.what(), className);
    } catch (...) {
        failure = raisedText(nullptr, className);
    }
    if (failure.isEmpty())
        return true;
    m_ui.message(failure, MsgIcon::Warning);
    // Pending events are handled before the caller gets its answer, so other handlers may run here
    // while the add-in object still exists.
    QCoreApplication::processEvents();
    return false;
}

} // namespace kv
