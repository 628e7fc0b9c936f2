//
// TkAuthExt.h
//
// A row of tk_auth_ext.
//

#ifndef ZT_TovakWeb_Entity_TkAuthExt_INCLUDED
#define ZT_TovakWeb_Entity_TkAuthExt_INCLUDED

#include "ZT_TovakWeb/Entities/Tk.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"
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

class TkAuthExt: public RowClass<TkAuthExt, Tk, TkAuthExt>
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
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkAuthExt)

#endif // ZT_TovakWeb_Entity_TkAuthExt_INCLUDED
