//
// LgLog.h
//
// A row of lg_log.
//

#ifndef ZT_TovakWeb_Entity_LgLog_INCLUDED
#define ZT_TovakWeb_Entity_LgLog_INCLUDED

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

class LgLog: public WrittenRow<LgLog, Lg>
	/// A row of lg_log: one log entry. Read-only over REST: the class writes itself and reads no body.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_LG_LOG;
	static const int _COL_ID_DV_CONTROLLER;
	static const int _COL_ID_LG_LOG_DEF;
	static const int _COL_TS;

	explicit LgLog(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~LgLog() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	int getIdLgLog() const;
		/// The entry's number. Throws Poco::InvalidAccessException for an empty column.

	int getIdLgLogDef() const;
		/// The log definition whose text the entry fills. Throws Poco::InvalidAccessException for an empty column.

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::LgLog)

#endif // ZT_TovakWeb_Entity_LgLog_INCLUDED
