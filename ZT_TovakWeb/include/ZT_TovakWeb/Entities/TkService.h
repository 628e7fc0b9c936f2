//
// TkService.h
//
// A row of tk_service.
//

#ifndef ZT_TovakWeb_Entity_TkService_INCLUDED
#define ZT_TovakWeb_Entity_TkService_INCLUDED

#include "ZT_TovakWeb/Entities/Tk.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/NodeIterator.h>
#include "Poco/RemotingNG/JSONRPC/JSValue.h"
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

class TkService: public RowClass<TkService, Tk, TkService>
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

	int getIdTkService() const;
	unsigned int getType() const;
	std::string getConfigFile() const;
	std::string getLogCmd() const;
	std::string getInstallCmd() const;
	std::string getServiceName() const;
	std::string getStartCmd() const;
	std::string getStopCmd() const;
	std::string getRestartCmd() const;
	std::string getStatusCmd() const;
	std::string getEnableCmd() const;
	std::string getDisableCmd() const;
		/// The columns that the service actions read. Throw Poco::InvalidAccessException ("Can not convert
		/// empty value.") for an empty column, and the conversion's own exception for a value of another kind.

	void setInstallCmd(const std::string& text);
	void setServiceName(const std::string& text);
	void setCronSchedule(const std::string& text);
	void setCronCmd(const std::string& text);
	void setRcCmd(const std::string& text);
	void setRcOrder(unsigned int order);
	void setStartCmd(const std::string& text);
	void setStopCmd(const std::string& text);
	void setRestartCmd(const std::string& text);
	void setStatusCmd(const std::string& text);
	void setEnableCmd(const std::string& text);
	void setDisableCmd(const std::string& text);
		/// Set the column, marked modified when the value changed.

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk. After the columns come the action
		/// properties ("call-start" ...), fixed placeholders that a PUT of the system area acts on.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::TkService)

#endif // ZT_TovakWeb_Entity_TkService_INCLUDED
