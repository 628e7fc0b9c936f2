//
// TkAuthGroupUuid.h
//
// A row of tk_auth_group_uuid.
//

#ifndef ZT_TovakWeb_Entity_TkAuthGroupUuid_INCLUDED
#define ZT_TovakWeb_Entity_TkAuthGroupUuid_INCLUDED

#include "ZT_TovakWeb/Entities/Tk.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class TkAuthGroupUuid: public Tk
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
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkAuthGroupUuid)

#endif // ZT_TovakWeb_Entity_TkAuthGroupUuid_INCLUDED
