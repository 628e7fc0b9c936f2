//
// TkStartupModule.h
//
// A row of tk_startup_module.
//

#ifndef ZT_TovakWeb_Entity_TkStartupModule_INCLUDED
#define ZT_TovakWeb_Entity_TkStartupModule_INCLUDED

#include "ZT_TovakWeb/Entities/Tk.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/NodeIterator.h>
#include "Poco/RemotingNG/JSONRPC/JSValue.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS

namespace TovakWeb {
namespace Entity {

class TkStartupModule: public RowClass<TkStartupModule, Tk, TkStartupModule>
	/// A row of tk_startup_module: a module that a controller starts.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_TK_STARTUP_MODULE;
	static const int _COL_ID_DV_CONTROLLER;
	static const int _COL_ID_TK_MODULE;

	explicit TkStartupModule(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~TkStartupModule() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	int getIdTkStartupModule() const;
	int getIdDvController() const;
	int getIdTkModule() const;
		/// The columns as numbers. Throw Poco::InvalidAccessException for an empty column.

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkStartupModule)

#endif // ZT_TovakWeb_Entity_TkStartupModule_INCLUDED
