//
// TkAuthGeneral.h
//
// A row of tk_auth_general.
//

#ifndef ZT_TovakWeb_Entity_TkAuthGeneral_INCLUDED
#define ZT_TovakWeb_Entity_TkAuthGeneral_INCLUDED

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

class TkAuthGeneral: public RowClass<TkAuthGeneral, Tk, TkAuthGeneral>
	/// The row of tk_auth_general: the controller's own device uuid, the audience of its tokens; one
	/// row with key 1.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_TK_AUTH_GENERAL;
	static const int _COL_DEV_UUID;

	explicit TkAuthGeneral(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~TkAuthGeneral() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkAuthGeneral)

#endif // ZT_TovakWeb_Entity_TkAuthGeneral_INCLUDED
