//
// TkAuthInt.h
//
// A row of tk_auth_int.
//

#ifndef ZT_TovakWeb_Entity_TkAuthInt_INCLUDED
#define ZT_TovakWeb_Entity_TkAuthInt_INCLUDED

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

class TkAuthInt: public RowClass<TkAuthInt, Tk, TkAuthInt>
	/// The row of tk_auth_int: the settings of the internal token service, one row with key 1. The
	/// text "." in user, pass, id or secret means not configured.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_TK_AUTH_INT;
	static const int _COL_ACTIVE;
	static const int _COL_USER;
	static const int _COL_PASS;
	static const int _COL_ID;
	static const int _COL_SECRET;
	static const int _COL_DURATION;

	explicit TkAuthInt(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~TkAuthInt() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkAuthInt)

#endif // ZT_TovakWeb_Entity_TkAuthInt_INCLUDED
