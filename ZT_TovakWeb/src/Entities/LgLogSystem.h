//
// LgLogSystem.h
//
// A row of lg_log_system.
//

#ifndef ZT_TovakWeb_Entity_LgLogSystem_INCLUDED
#define ZT_TovakWeb_Entity_LgLogSystem_INCLUDED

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

class LgLogSystem: public RowClass<LgLogSystem, Lg, LgLogSystem>
	/// A row of lg_log_system: a named group of log definitions with its minimum priority and the
	/// number of entries kept.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_LG_LOG_SYSTEM;
	static const int _COL_ID_PARENT_LOG_SYSTEM;
	static const int _COL_MIN_PRIORITY;
	static const int _COL_MAX_LOGS;
	static const int _COL_ROTATION;
	static const int _COL_NAME;
	static const int _COL_DESCRIPTION;

	explicit LgLogSystem(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~LgLogSystem() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::LgLogSystem)

#endif // ZT_TovakWeb_Entity_LgLogSystem_INCLUDED
