//
// LgLogParam.h
//
// A row of lg_log_param.
//

#ifndef ZT_TovakWeb_Entity_LgLogParam_INCLUDED
#define ZT_TovakWeb_Entity_LgLogParam_INCLUDED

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

class LgLogParam: public WrittenRow<LgLogParam, Lg>
	/// A row of lg_log_param: one parameter of a log entry. Its column 0 is the entry's key, so the
	/// row has no key of its own.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_LG_LOG;
	static const int _COL_PARAM_NR;
	static const int _COL_VALUE;

	explicit LgLogParam(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~LgLogParam() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

ZT_ENTITY_TYPE_HANDLER(ZT::TovakWeb::Entity::LgLogParam)

#endif // ZT_TovakWeb_Entity_LgLogParam_INCLUDED
