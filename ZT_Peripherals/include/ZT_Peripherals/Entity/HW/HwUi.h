//
// HwUi.h
//
// A row of hw_ui.
//

#ifndef ZT_Peripherals_Entity_HW_HwUi_INCLUDED
#define ZT_Peripherals_Entity_HW_HwUi_INCLUDED

#include "ZT_Peripherals/Entity/HW/Hw.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {
namespace HW {

class HwUi: public Hw
	/// A row of hw_ui: a user interface of the controller.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_HW_UI;

	explicit HwUi(bool isNew = false);

	int getIdHwUi() const { return vars.at(static_cast<std::size_t>(_COL_ID_HW_UI)).convert<int>(); }
		/// The key; a NULL column throws "Can not convert empty value.".
		/// An empty row; a new row carries a temporary key and is marked new.

	~HwUi() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;
};

} // namespace HW
} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::HW::HwUi)

#endif // ZT_Peripherals_Entity_HW_HwUi_INCLUDED
