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

#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS

namespace TovakWeb {
namespace Entity {

struct RowDescriptor;

class TkStartupModule: public Tk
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

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML.

	using Keys = std::vector<ZT::TovakWeb::BACnetWS::BaseHandlerHelper::ClientServerKeyRelation>;

	static bool parseJSON(const std::string& body, TkStartupModule& row, Keys& keys);
	static bool parseXML(const std::string& body, TkStartupModule& row, Keys& keys);
		/// Reads "id-tk-startup-module" (the key: 1 or more names the row, anything else keeps the temporary
		/// key), "id-dv-controller" and "id-tk-module" from a request body, each optional; every key met adds
		/// its pair of client key and row key to keys. False (log 3042) when the body does not parse or a
		/// number does not convert.

	static bool parseJSON(const Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue>& value, TkStartupModule& row,
		Keys& keys);
	static bool parseXML(Poco::XML::NodeIterator& it, TkStartupModule& row, Keys& keys);
		/// The same from a nested value, or from the iterator's node and its subtree.

	static bool propertyMapper(TkStartupModule& row, const std::string& property, std::string text);
		/// Sets "id-dv-controller" or "id-tk-module" from its text; false for any other name or a text that is no
		/// decimal number.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkStartupModule)

#endif // ZT_TovakWeb_Entity_TkStartupModule_INCLUDED
