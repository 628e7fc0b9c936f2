//
// LgLog.h
//
// A row of lg_log.
//

#ifndef ZT_TovakWeb_Entity_LgLog_INCLUDED
#define ZT_TovakWeb_Entity_LgLog_INCLUDED

#include "ZT_TovakWeb/Entities/Lg.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class LgLog: public Lg
	/// A row of lg_log: one log entry.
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
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::LgLog)

#endif // ZT_TovakWeb_Entity_LgLog_INCLUDED
