//
// TkAuthExt.h
//
// A row of tk_auth_ext.
//

#ifndef ZT_TovakWeb_Entity_TkAuthExt_INCLUDED
#define ZT_TovakWeb_Entity_TkAuthExt_INCLUDED

#include "ZT_TovakWeb/Entities/Tk.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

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

class TkAuthExt: public Tk
	/// The row of tk_auth_ext: the primary and secondary external token issuers, one row with key 1.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_TK_AUTH_EXT;
	static const int _COL_PRI_URI;
	static const int _COL_PRI_CERT;
	static const int _COL_PRI_PUB_KEY;
	static const int _COL_SEC_URI;
	static const int _COL_SEC_CERT;
	static const int _COL_SEC_PUB_KEY;

	explicit TkAuthExt(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~TkAuthExt() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML.

	static bool parseJSON(const std::string& body, TkAuthExt& row);
		/// Reads the properties of a JSON request body into row; false (log 3042) when it does not parse.

	static bool parseXML(const std::string& body, TkAuthExt& row);
		/// Reads the properties of an XML request body into row; false (log 3042) when it does not parse.

	static bool propertyMapper(TkAuthExt& row, const std::string& property, std::string text);
		/// Sets the one property from its text; false for an unknown name or a text that does not convert.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkAuthExt)

#endif // ZT_TovakWeb_Entity_TkAuthExt_INCLUDED
