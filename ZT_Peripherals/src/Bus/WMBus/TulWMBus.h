//
// TulWMBus.h
//
// The bus manager of a wireless M-Bus bus.
//

#ifndef ZT_Peripherals_Bus_WMBus_TulWMBus_INCLUDED
#define ZT_Peripherals_Bus_WMBus_TulWMBus_INCLUDED

#include "ZT_Peripherals/Bus/Conectric/TulConectric.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace WMBus {

class TulWMBus: public Conectric::TulConectric
	/// The meters arrive through the sensor gateway like any wireless sensor: the sensor-gateway
	/// bus manager under another name.
{
public:
	TulWMBus(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);
	~TulWMBus() override;
};

} } } } // namespace ZT::Peripherals::Bus::WMBus

#endif
