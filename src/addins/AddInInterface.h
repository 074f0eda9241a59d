#pragma once
// What an add-in plugin gives the program. An add-in is a Qt plugin in one of the program's add-in
// folders; its metadata lists the class names it creates ("ClassNames": ["Vendor.Class", ...]) and
// its root object implements kv::AddInFactory. The program creates the object registered under the
// chosen class, writes nine properties by name, in this order, and calls the method named at
// registration (no arguments, invokable), then deletes the object:
//   DataFile (QString)       the full path of the open account set
//   StartDate (QDateTime)    start of the record view's period
//   EndDate (QDateTime)      end of the period
//   TimeStep (qint32)        period kind: 0 year, 1 month, 2 week, 3 day, 4 user-defined
//   AppSum (qint32)          summary level: 0 none, 1 by 类别, 2 by 名称, 3 by 型号
//   DynamicFilter (QString)  the record view's filter ("" when none)
//   StaticFilter (QString)   the stock view's filter ("" when none)
//   Number (QString)         the document number of the record view's current row ("" when none)
//   AppView (qint32)         the current views as an eAddInViews mask
// Property and method names are matched without case. A value that cannot be converted to the
// property's type is refused; a setter or the method may throw a std::exception, whose what() (UTF-8)
// the program shows to the user.
#include <QObject>
#include <QString>
#include <QtPlugin>

namespace kv {

class AddInFactory
{
public:
    virtual ~AddInFactory() = default;
    // A new object of the class (the caller owns it), or nullptr when this plugin does not make it.
    virtual QObject *createAddIn(const QString &className) = 0;
};

} // namespace kv

#define KV_ADDIN_FACTORY_IID "org.stockkeeper.AddInFactory/1.0"
Q_DECLARE_INTERFACE(kv::AddInFactory, KV_ADDIN_FACTORY_IID)
