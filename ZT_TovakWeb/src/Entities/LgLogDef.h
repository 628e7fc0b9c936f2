//
// LgLogDef.h
//
// A row of lg_log_def.
//

#ifndef ZT_TovakWeb_Entity_LgLogDef_INCLUDED
#define ZT_TovakWeb_Entity_LgLogDef_INCLUDED

#include "ZT_TovakWeb/Entities/Lg.h"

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

class LgLogDef: public WrittenRow<LgLogDef, Lg>
	/// A row of lg_log_def: the text of one kind of log entry.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_LG_LOG_DEF;
	static const int _COL_ID_LG_LOG_SYSTEM;
	static const int _COL_PRIORITY;
	static const int _COL_TEXT;
	static const int _COL_SHORTCUT;
	static const int _COL_DESCRIPTION;

	explicit LgLogDef(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~LgLogDef() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::LgLogDef)

#endif // ZT_TovakWeb_Entity_LgLogDef_INCLUDED
