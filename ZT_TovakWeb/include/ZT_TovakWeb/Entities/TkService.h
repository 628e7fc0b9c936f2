//
// TkService.h
//
// A row of tk_service.
//

#ifndef ZT_TovakWeb_Entity_TkService_INCLUDED
#define ZT_TovakWeb_Entity_TkService_INCLUDED

#include "ZT_TovakWeb/Entities/Tk.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class TkService: public Tk
	/// A row of tk_service: an operating-system service that the controller shows and drives, a
	/// systemd unit or a set of stored command lines.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_TK_SERVICE;
	static const int _COL_NAME;
	static const int _COL_TAG;
	static const int _COL_DESCRIPTION;
	static const int _COL_TYPE;
	static const int _COL_CONFIG_FILE;
	static const int _COL_LOG_CMD;
	static const int _COL_INSTALL_CMD;
	static const int _COL_SERVICE_NAME;
	static const int _COL_CRON_SCHEDULE;
	static const int _COL_CRON_CMD;
	static const int _COL_RC_CMD;
	static const int _COL_RC_ORDER;
	static const int _COL_START_CMD;
	static const int _COL_STOP_CMD;
	static const int _COL_RESTART_CMD;
	static const int _COL_STATUS_CMD;
	static const int _COL_ENABLE_CMD;
	static const int _COL_DISABLE_CMD;

	explicit TkService(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~TkService() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkService)

#endif // ZT_TovakWeb_Entity_TkService_INCLUDED
