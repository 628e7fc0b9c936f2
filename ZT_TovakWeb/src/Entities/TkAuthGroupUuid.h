//
// TkAuthGroupUuid.h
//
// A row of tk_auth_group_uuid.
//

#ifndef ZT_TovakWeb_Entity_TkAuthGroupUuid_INCLUDED
#define ZT_TovakWeb_Entity_TkAuthGroupUuid_INCLUDED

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

class TkAuthGroupUuid: public RowClass<TkAuthGroupUuid, Tk, TkAuthGroupUuid>
	/// A row of tk_auth_group_uuid: one further audience that tokens are accepted for.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_TK_AUTH_GROUP_UUID;
	static const int _COL_GROUP_UUID;

	explicit TkAuthGroupUuid(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~TkAuthGroupUuid() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	int position;
		/// The row's 1-based place in a list of group uuids, set by the code that lists them.

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkAuthGroupUuid)

#endif // ZT_TovakWeb_Entity_TkAuthGroupUuid_INCLUDED
