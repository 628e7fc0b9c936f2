//
// TulBusManagerModbus.cpp
//

#include "ZT_Peripherals/Bus/Modbus/TulBusManagerModbus.h"

#include "Bus/DataDevPort.h"
#include "Bus/DataUrlPort.h"
#include "Bus/Modbus/DataPortInfoModbus.h"
#include "ZT_Peripherals/DataPortValue.h"

#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Clock.h>
#include <Poco/Exception.h>
#include <Poco/NumberParser.h>

#include <modbus.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <vector>

using ZT::Utility::Message2;
using ZT::Utility::OctetBuffer;

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Modbus {

namespace
{
	const unsigned int NO_DEFINITION = 0xFFFFFFFFu;

	const int ERROR_READ_FUNCTION = 505;
	const int ERROR_WRITE_FUNCTION = 506;
	const int ERROR_WRITE_LENGTH = 507;
	const int LOG_WRITE_FAILED = 508;
	const int LOG_RTU_OPEN = 509;
	const int LOG_RTU_SERIAL_MODE = 510;
	const int LOG_RTU_SLAVE = 511;
	const int LOG_TCP_CONTEXT = 513;
	const int LOG_TCP_CONNECT = 514;
	const int LOG_TCP_SLAVE = 515;
	const int LOG_PREPARE_FAILED = 517;
	const int LOG_RESTART_FAILED = 518;

	/// The rests of a device that does not answer: the first after the read that found it silent, each probe
	/// that finds it silent again doubles it up to the longest.
	const Poco::Clock::ClockDiff FIRST_REST_US = 1000000;
	const Poco::Clock::ClockDiff LONGEST_REST_US = 4000000;

	// A transfer that failed so leaves the connection usable: the server's answer came whole and in
	// step with the request (an exception answer), or nothing was sent.
	bool answerInStep(int error)
	{
		return error > MODBUS_ENOBASE && error < EMBXGTAR + 1;
	}

	std::string errorText(int error)
	{
		return modbus_strerror(error);
	}

	int slaveOf(const DataPortInfo* pInfo)
	{
		// Addresses beyond int are no slave ids; libmodbus refuses a negative one.
		return pInfo->address > 0x7FFFFFFFu ? -1 : static_cast<int>(pInfo->address);
	}

	std::string timeStamp()
	{
		return ZT::Utility::LogHelper::timeStamp(false);
	}

	void swapOctetsInWords(OctetBuffer& buffer)
	{
		for (std::size_t i = 0; i + 1 < buffer.size(); i += 2)
			std::swap(buffer[i], buffer[i + 1]);
	}

	void swapWords(OctetBuffer& buffer)
	{
		std::swap(buffer[0], buffer[2]);
		std::swap(buffer[1], buffer[3]);
	}

	bool reordered(const DataPortInfo& info, const OctetBuffer& buffer)
	{
		return DataPortValue::isNumeric(static_cast<DataPortValue::ValueType>(info.id_datatype)) && buffer.size() > 1;
	}

	const int EXCEPTION_FLAG = 0x80;
	const int WRITE_MULTIPLE_COILS = 15;
	const int WRITE_MULTIPLE_REGISTERS = 16;

	void appendWord(std::vector<std::uint8_t>& pdu, int word)
	{
		pdu.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
		pdu.push_back(static_cast<std::uint8_t>(word & 0xFF));
	}

	/// A request of the slave: its id, then the PDU of the function code with the item address and count.
	std::vector<std::uint8_t> request(int slave, int functionCode, int address, int count)
	{
		std::vector<std::uint8_t> raw{static_cast<std::uint8_t>(slave), static_cast<std::uint8_t>(functionCode)};
		appendWord(raw, address);
		appendWord(raw, count);
		return raw;
	}

	int word(const std::vector<std::uint8_t>& data, std::size_t at)
	{
		return data[at] << 8 | data[at + 1];
	}

	/// The answer's data is the byte count and that many octets.
	bool counted(const std::vector<std::uint8_t>& data, std::size_t octets)
	{
		return data.size() == octets + 1 && data[0] == octets;
	}
}

TulBusManagerModbus::TulBusManagerModbus(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
	std::vector<Subscriber>* subscribers):
	TulBusManager(idDvBus, idDvBusTopology, queue, subscribers),
	modbusContext(nullptr),
	connectedSlave(-1),
	retryLimit(2),
	lastReply(Reply::LOST)
{
}

TulBusManagerModbus::~TulBusManagerModbus()
{
	closePortCompleetly();
}

bool TulBusManagerModbus::isRtu() const
{
	return _idDvBusTopology == TOPOLOGY_RTU_RS232 || _idDvBusTopology == TOPOLOGY_RTU_RS485;
}

void TulBusManagerModbus::initBus()
{
	Poco::Clock clock;
	if (isRtu())
	{
		if (!serialSettings)
			serialSettings.reset(new DataDevPort(_idDvBus));
		if (!modbusContext)
		{
			const DataDevPort& settings = *serialSettings;
			const char parity = settings.getParityChar();
			modbusContext = modbus_new_rtu(settings.port.c_str(), settings.baudRate, parity, settings.dataBits, settings.stopBits);
			if (!modbusContext)
			{
				logKeepingErrno(Message2(LOG_RTU_OPEN, settings.port, settings.baudRate));
				return;
			}
			std::cout << timeStamp() << " MODBUS connected: port = \"" << settings.port << "\", baud = " << settings.baudRate
				<< ", parity = " << parity << ", databits = " << settings.dataBits << ", stopbits = " << settings.stopBits << std::endl;
			modbus_rtu_set_rts(modbusContext, MODBUS_RTU_RTS_UP);
			modbus_set_debug(modbusContext, 0);
		}
	}
	std::cout << timeStamp() << " MODBUS: Establishing connection took " << clock.elapsed() << "uS" << std::endl;
}

DataPortInfo* TulBusManagerModbus::getNewPortInfo()
{
	if (_idDvBusTopology == TOPOLOGY_TCP)
		return new DataPortInfoModbus;
	return new DataPortInfo;
}

bool TulBusManagerModbus::bytesReorderedIfNeeded() const
{
	return true;
}

bool TulBusManagerModbus::logKeepingErrno(const Message2& message) const
{
	// Logging and console output may change errno; the callers of a failed step read it afterwards.
	const int saved = errno;
	const bool logged = logTransferFailure(message);
	errno = saved;
	return logged;
}

void TulBusManagerModbus::closeModbus(bool close)
{
	if (modbusContext)
	{
		if (close)
			modbus_close(modbusContext);
		modbus_free(modbusContext);
		modbusContext = nullptr;
	}
	connectedSlave = -1;
}

void TulBusManagerModbus::closePortCompleetly()
{
	closeModbus(true);
	serialSettings.reset();
	connectedEndpoint.reset();
}

int TulBusManagerModbus::prepareTransfer(const DataPortInfo* pInfo, int& functionCode, int& address)
{
	functionCode = (pInfo->property_id >> 16) & 0xFF;
	address = pInfo->property_id & 0xFFFF;
	const int slave = slaveOf(pInfo);
	lastReply = Reply::UNUSABLE;
	if (slave < 0)
	{
		// Not a slave id; it must not pass for "no slave connected" either.
		errno = EINVAL;
		return -1;
	}

	int result = -1;
	if (isRtu())
	{
		result = prepareRtu(pInfo, slave);
	}
	else if (_idDvBusTopology == TOPOLOGY_TCP)
	{
		result = prepareTcp(pInfo, slave);
	}
	else
	{
		// A wiring this bus does not know: nothing can be transferred.
		errno = EINVAL;
		return -1;
	}
	if (result != 0)
	{
		// A connect that timed out held the bus as long as a read that did; a serial line that cannot be set
		// up is no fault of a device.
		lastReply = errno == ETIMEDOUT ? Reply::SILENT : isRtu() ? Reply::UNUSABLE : Reply::LOST;
	}
	else
	{
		const unsigned int ms = pInfo->timeout_read;
		modbus_set_response_timeout(modbusContext, ms / 1000, (ms % 1000) * 1000);
		// An RTU answer carries nothing that ties it to its request: whatever came since the last transfer (a
		// late answer, noise) must not be taken for the answer to this one.
		if (isRtu())
		{
			const int saved = errno;
			modbus_flush(modbusContext);
			errno = saved;
		}
	}
	return result;
}

int TulBusManagerModbus::failRtu(int logId, int result, const DataPortInfo* pInfo, int slave)
{
	const int error = errno;
	logKeepingErrno(Message2(static_cast<unsigned int>(logId), error, errorText(error), pInfo->id_dv_port, slave));
	// The line was opened only when the failure came after the connect.
	closeModbus(logId == LOG_RTU_SERIAL_MODE);
	errno = error;
	return result < 0 ? result : -1;
}

int TulBusManagerModbus::prepareRtu(const DataPortInfo* pInfo, int slave)
{
	if (!modbusContext)
	{
		initBus();
		if (!modbusContext)
			return -1;
	}
	if (connectedSlave == slave)
		return 0;
	if (connectedSlave >= 0)
	{
		modbus_close(modbusContext);
		connectedSlave = -1;
	}
	int result = modbus_set_slave(modbusContext, slave);
	if (result != 0)
		return failRtu(LOG_RTU_SLAVE, result, pInfo, slave);
	result = modbus_connect(modbusContext);
	if (result != 0)
		return failRtu(LOG_RTU_OPEN, result, pInfo, slave);
	// libmodbus switches the line discipline of an open line only.
	const int mode = _idDvBusTopology == TOPOLOGY_RTU_RS485 ? MODBUS_RTU_RS485 : MODBUS_RTU_RS232;
	if (modbus_rtu_get_serial_mode(modbusContext) != mode)
	{
		result = modbus_rtu_set_serial_mode(modbusContext, mode);
		if (result != 0)
			return failRtu(LOG_RTU_SERIAL_MODE, result, pInfo, slave);
	}
	connectedSlave = slave;
	return 0;
}

int TulBusManagerModbus::prepareTcp(const DataPortInfo* pInfo, int slave)
{
	if (!connectedEndpoint)
		connectedEndpoint.reset(new DataUrlPort);
	const DataPortInfoModbus* pPort = dynamic_cast<const DataPortInfoModbus*>(pInfo);
	if (!pPort)
	{
		errno = EINVAL;
		return -1;
	}
	const DataUrlPort& endpoint = pPort->urlPort;
	if (modbusContext && endpoint.url == connectedEndpoint->url && endpoint.service == connectedEndpoint->service)
	{
		if (connectedSlave == slave && connectionIdle())
			return 0;
		modbus_close(modbusContext);
		connectedSlave = -1;
	}
	else
	{
		closeModbus(true);
		// Until it is connected, the new context stands for no endpoint: a failed connect must not
		// leave it taken for the endpoint connected before.
		*connectedEndpoint = DataUrlPort();
		if (endpoint.urlIsIP4() && endpoint.serviceIsPortNr())
			modbusContext = modbus_new_tcp(endpoint.url.c_str(), static_cast<int>(Poco::NumberParser::parseUnsigned(endpoint.service)));
		else
			modbusContext = modbus_new_tcp_pi(endpoint.url.c_str(), endpoint.service.c_str());
		if (!modbusContext)
		{
			const int error = errno;
			logKeepingErrno(Message2(LOG_TCP_CONTEXT, error, errorText(error), pInfo->id_dv_port, endpoint.url, endpoint.service));
			return -1;
		}
		modbus_set_debug(modbusContext, 0);
	}
	if (modbus_set_slave(modbusContext, slave) != 0)
	{
		const int error = errno;
		logKeepingErrno(Message2(LOG_TCP_SLAVE, error, errorText(error), pInfo->id_dv_port, endpoint.url, endpoint.service, slave));
		return -1;
	}
	if (modbus_connect(modbusContext) != 0)
	{
		const int error = errno;
		logKeepingErrno(Message2(LOG_TCP_CONNECT, error, errorText(error), pInfo->id_dv_port, endpoint.url, endpoint.service, slave));
		return -1;
	}
	*connectedEndpoint = endpoint;
	connectedSlave = slave;
	return 0;
}

bool TulBusManagerModbus::connectionIdle() const
{
	// Between two transfers a server has nothing to say: octets waiting are a late answer to a
	// request given up on, an end of stream or an error is a connection the server closed.
	// Either way the next request needs a fresh connection.
	const int socket = modbus_get_socket(modbusContext);
	if (socket < 0)
		return false;
	pollfd waiting{socket, POLLIN, 0};
	const int saved = errno;
	const int ready = ::poll(&waiting, 1, 0);
	errno = saved;
	return ready == 0;
}

void TulBusManagerModbus::dropConnectionAfter(int error, unsigned int timeoutMs)
{
	// A request that timed out may still be answered, and an answer that belongs to another
	// request (an older one, by its transaction identifier or slave) means more are on their way:
	// the stream is no longer in step with the requests. On TCP only closing it drops what is
	// still to come; the next transfer connects afresh. On a serial line the late answer or the
	// noise is read away until the line stays quiet for the time-out, for at most three of them
	// (a line that never falls quiet).
	if (!modbusContext || connectedSlave < 0 || answerInStep(error))
		return;
	if (_idDvBusTopology == TOPOLOGY_TCP)
	{
		modbus_close(modbusContext);
		connectedSlave = -1;
	}
	else if (isRtu())
	{
		const int line = modbus_get_socket(modbusContext);
		const Poco::Clock started;
		const Poco::Clock::ClockDiff limitUs = 3 * static_cast<Poco::Clock::ClockDiff>(timeoutMs) * 1000;
		for (;;)
		{
			modbus_flush(modbusContext);
			const Poco::Clock::ClockDiff leftUs = limitUs - started.elapsed();
			if (line < 0 || leftUs <= 0)
				break;
			pollfd waiting{line, POLLIN, 0};
			const int waitMs = static_cast<int>(std::min<Poco::Clock::ClockDiff>(timeoutMs, leftUs / 1000 + 1));
			if (::poll(&waiting, 1, waitMs) <= 0)
				break;
			// A slave that answers late is no slave that is gone.
			if (lastReply == Reply::SILENT)
				lastReply = Reply::GARBLED;
		}
	}
	errno = error;
}

int TulBusManagerModbus::exchange(const std::vector<std::uint8_t>& raw, std::vector<std::uint8_t>& data)
{
	if (modbus_send_raw_request(modbusContext, raw.data(), static_cast<int>(raw.size())) < 0)
	{
		lastReply = Reply::LOST;
		return -1;
	}
	std::uint8_t answer[MODBUS_MAX_ADU_LENGTH];
	const int length = modbus_receive_confirmation(modbusContext, answer);
	if (length < 0)
	{
		// Octets that came but make no answer (noise, a cut frame) are no sign of a device that is gone.
		const int error = errno;
		lastReply = error == ETIMEDOUT ? Reply::SILENT : error > MODBUS_ENOBASE ? Reply::GARBLED : Reply::LOST;
		errno = error;
		return -1;
	}
	// The slave id stands last in the header (the MBAP header on TCP), the CRC after the PDU on a serial line.
	// An answer of another slave (a gateway's other meter) or to another function answers another transaction.
	const int header = modbus_get_header_length(modbusContext);
	const int end = length - (isRtu() ? 2 : 0);
	// On TCP the transaction identifier and the protocol identifier lead the header: a raw request goes out with
	// transaction 0 and the Modbus protocol 0, and its answer must carry both.
	const bool ownTransaction = isRtu() || (header == 7 && answer[0] == 0 && answer[1] == 0 && answer[2] == 0 && answer[3] == 0);
	if (header < 1 || end < header + 2 || !ownTransaction || answer[header - 1] != raw[0])
		return outOfStep();
	const int functionCode = answer[header];
	if (functionCode == (raw[1] | EXCEPTION_FLAG) && end == header + 2)
	{
		lastReply = Reply::REFUSED;
		errno = MODBUS_ENOBASE + answer[header + 1];
		return -1;
	}
	if (functionCode != raw[1])
		return outOfStep();
	lastReply = Reply::TAKEN;
	data.assign(answer + header + 1, answer + end);
	return 0;
}

int TulBusManagerModbus::outOfStep()
{
	lastReply = Reply::GARBLED;
	errno = EMBBADDATA;
	return -1;
}

std::string TulBusManagerModbus::deviceOf(const DataPortInfo* pInfo) const
{
	std::string device = std::to_string(slaveOf(pInfo));
	if (const DataPortInfoModbus* pPort = dynamic_cast<const DataPortInfoModbus*>(pInfo))
		device += "@" + pPort->urlPort.url + ":" + pPort->urlPort.service;
	return device;
}

bool TulBusManagerModbus::sameItems(const DataPortInfo& first, const DataPortInfo& second) const
{
	const int function = (first.property_id >> 16) & 0xFF;
	if (function != ((second.property_id >> 16) & 0xFF) || deviceOf(&first) != deviceOf(&second))
		return false;
	// Coils move one item per octet, registers two octets each.
	const auto items = [function](const DataPortInfo& info) {
		const int octets = info.byteSpan();
		return function == DataPortInfoModbus::READ_COILS || function == DataPortInfoModbus::READ_DISCRETE_INPUTS ? octets
			: (octets + 1) / 2;
	};
	const int firstAddress = static_cast<int>(first.property_id & 0xFFFF);
	const int secondAddress = static_cast<int>(second.property_id & 0xFFFF);
	return firstAddress < secondAddress + items(second) && secondAddress < firstAddress + items(first);
}

bool TulBusManagerModbus::resting(const std::string& device) const
{
	const auto it = devices.find(device);
	return it != devices.end() && it->second.restUs > 0 && it->second.since.elapsed() < it->second.restUs;
}

bool TulBusManagerModbus::probing(const std::string& device) const
{
	const auto it = devices.find(device);
	return it != devices.end() && it->second.restUs > 0;
}

void TulBusManagerModbus::noteReply(const std::string& device, bool probe)
{
	DeviceReach& reach = devices[device];
	if (lastReply != Reply::SILENT)
	{
		if (reach.restUs > 0)
			std::cout << timeStamp() << " Modbus device " << device << " answers again" << std::endl;
		reach.restUs = 0;
		return;
	}
	// Every read of a device that does not answer holds the bus for its time-outs, and the live devices wait
	// behind it: until it answers, it is asked once after a rest that doubles with each silent probe.
	if (!probe)
	{
		std::cout << timeStamp() << " Modbus device " << device << " does not answer: asked again after rests of "
			<< FIRST_REST_US / 1000000 << " s to " << LONGEST_REST_US / 1000000 << " s until it does" << std::endl;
	}
	reach.restUs = probe ? std::min(2 * reach.restUs, LONGEST_REST_US) : FIRST_REST_US;
	reach.since.update();
}

int TulBusManagerModbus::failureOfReply() const
{
	// An exception answer is the device's own refusal, a line that cannot be used no exchange at all; anything
	// else is a failed exchange with the device.
	return lastReply == Reply::REFUSED || lastReply == Reply::UNUSABLE ? VR_UNRELIABLE_OTHER : VR_COMMUNICATION_FAILURE;
}

int TulBusManagerModbus::pendingFailure(const DataPortInfo* pInfo) const
{
	for (const auto& pending: pendingWrites)
	{
		if (sameItems(*pending.second.pInfo, *pInfo))
			return pending.second.failure;
	}
	return VR_COMMUNICATION_FAILURE;
}

int TulBusManagerModbus::readOnce(int slave, int functionCode, int address, OctetBuffer& buffer)
{
	const int octets = static_cast<int>(buffer.size());
	std::vector<std::uint8_t> data;
	switch (functionCode)
	{
	case DataPortInfoModbus::READ_COILS:
	case DataPortInfoModbus::READ_DISCRETE_INPUTS:
	{
		// One item per octet, 0 or 1; the answer packs them eight to an octet, the first in the lowest bit.
		if (exchange(request(slave, functionCode, address, octets), data) < 0)
			return -1;
		if (!counted(data, static_cast<std::size_t>((octets + 7) / 8)))
			return outOfStep();
		for (int i = 0; i < octets; ++i)
			buffer[static_cast<std::size_t>(i)] = (data[1 + static_cast<std::size_t>(i / 8)] >> (i % 8)) & 1;
		return octets;
	}
	case DataPortInfoModbus::READ_HOLDING_REGISTERS:
	case DataPortInfoModbus::READ_INPUT_REGISTERS:
	{
		const int count = octets / 2;
		if (exchange(request(slave, functionCode, address, count), data) < 0)
			return -1;
		if (!counted(data, static_cast<std::size_t>(count) * 2))
			return outOfStep();
		// The registers in the processor's own octet order; readRegister() reorders them.
		for (int i = 0; i < count; ++i)
		{
			const std::uint16_t value = static_cast<std::uint16_t>(word(data, 1 + 2 * static_cast<std::size_t>(i)));
			std::memcpy(buffer.begin() + 2 * i, &value, 2);
		}
		return count;
	}
	default:
		throw Poco::InvalidArgumentException(Message2(NO_DEFINITION, functionCode).exMsg(), ERROR_READ_FUNCTION);
	}
}

int TulBusManagerModbus::readRegister(const DataPortInfo* pInfo, OctetBuffer& buffer, int retry)
{
	const std::string device = deviceOf(pInfo);
	if (resting(device))
		return pendingFailure(pInfo);
	// A value written to the register that the device has not taken yet goes first: until it is taken, the
	// register does not hold what it is commanded to, and the read shows the write's failure instead.
	for (auto it = pendingWrites.begin(); it != pendingWrites.end();)
	{
		if (!sameItems(*it->second.pInfo, *pInfo))
		{
			++it;
			continue;
		}
		const int sent = askDevice(device, [&](bool) { return writeOnce(it->second.pInfo, it->second.buffer); });
		if (sent != 0)
		{
			it->second.failure = failureOfReply();
			return it->second.failure;
		}
		std::cout << timeStamp() << " Modbus: the value written to port " << it->first << " was taken at the next attempt"
			<< std::endl;
		it = pendingWrites.erase(it);
	}
	// A device that stopped answering is asked once, not three times, until it answers again.
	const int result = askDevice(device, [&](bool probe) { return readAttempts(pInfo, buffer, probe ? retryLimit : retry); });
	return result == 0 ? 0 : failureOfReply();
}

int TulBusManagerModbus::askDevice(const std::string& device, const std::function<int(bool)>& transfer)
{
	const bool probe = probing(device);
	lastReply = Reply::LOST;
	const int result = transfer(probe);
	noteReply(device, probe);
	return result;
}

int TulBusManagerModbus::readAttempts(const DataPortInfo* pInfo, OctetBuffer& buffer, int retry)
{
	Poco::Clock clock;
	int functionCode = 0;
	int address = 0;
	const int slave = slaveOf(pInfo);
	const int prepared = prepareTransfer(pInfo, functionCode, address);
	if (prepared < 0)
	{
		const int error = errno;
		if (logKeepingErrno(Message2(LOG_PREPARE_FAILED, error, errorText(error), slave, address)))
		{
			std::cout << timeStamp() << " TulBusManagerModbus::prepareTransfer failed with \"" << errorText(error) << "\" @ device-address "
				<< slave << ", register-address " << address << std::endl;
		}
		errno = error;
		if (error == EIO && retry < 2)
		{
			closePortCompleetly();
			const int again = readAttempts(pInfo, buffer, retry + 1);
			if (again != 0)
				logKeepingErrno(Message2(LOG_RESTART_FAILED, slave, address));
			return again;
		}
		return prepared;
	}

	const int octets = pInfo->byteSpan();
	buffer.resize(static_cast<std::size_t>(octets), false);
	const int result = readOnce(slave, functionCode, address, buffer);
	if (result < 0)
		dropConnectionAfter(errno, pInfo->timeout_read);
	if (result == 0)
	{
		std::cout << timeStamp() << " Modbus failed at device-address " << slave << ", register " << address << ", readRegCnt=0"
			<< ", error = \"" << errorText(errno) << "\" (" << errno << "), modbusFunc = " << functionCode << ". No registers read"
			<< std::endl;
		return -1;
	}
	if (result < 0)
	{
		const int error = errno;
		// A connection the server closed (after its last answer, or at its restart) is met as a reset
		// or a broken pipe: one fresh start, as after an input/output error.
		if ((error == EIO || error == EPIPE || error == ECONNRESET) && retry == 0)
		{
			closePortCompleetly();
			const int again = readAttempts(pInfo, buffer, 1);
			if (again == 0)
				return 0;
			std::cout << timeStamp() << " Modbus restarting and retrying communication failed at device-address " << slave << ", register "
				<< address << ", ret = " << again << ", modbusFunc = " << functionCode << std::endl;
			return again;
		}
		if (error == ETIMEDOUT && retry < retryLimit)
		{
			const int again = readAttempts(pInfo, buffer, retry + 1);
			if (again == 0)
				return 0;
			if (retry + 1 == retryLimit)
			{
				std::cout << std::endl << timeStamp() << " TulBusManagerModbus::readRegister failed with \"" << errorText(error) << "\" ("
					<< error << ") @ device-address " << slave << ", register-address " << address << ", retries=" << retryLimit
					<< ", modbusFunc=" << functionCode << std::endl;
			}
			return again;
		}
		std::cout << timeStamp() << " Modbus failed at device-address " << slave << ", register " << address << ", readRegCnt=" << result
			<< ", error = \"" << errorText(error) << "\" (" << error << "), modbusFunc = " << functionCode << std::endl;
		return -1;
	}

	reorderAfterRead(*pInfo, buffer);
	if (retry >= 2)
	{
		std::cout << timeStamp() << " MODBUS: ReadRegister took " << clock.elapsed() << "uS, retries=" << retry << " @ device-address "
			<< slave << ", register-address " << address << std::endl;
	}
	return 0;
}

int TulBusManagerModbus::writeRegister(const DataPortInfo* pInfo, const OctetBuffer& buffer, int)
{
	// The newest commanded content of the items stands for every older one that was not taken.
	for (auto it = pendingWrites.begin(); it != pendingWrites.end();)
		it = sameItems(*it->second.pInfo, *pInfo) ? pendingWrites.erase(it) : std::next(it);
	const std::string device = deviceOf(pInfo);
	if (resting(device))
	{
		pendingWrites[pInfo->id_dv_port] = PendingWrite{pInfo, buffer, VR_COMMUNICATION_FAILURE};
		return VR_COMMUNICATION_FAILURE;
	}
	if (askDevice(device, [&](bool) { return writeOnce(pInfo, buffer); }) == 0)
		return 0;
	// Not taken (no answer, an exception, an answer that is not its own): sent again before every read of the
	// items until the device takes it, and until then their reads fail.
	const int failure = failureOfReply();
	pendingWrites[pInfo->id_dv_port] = PendingWrite{pInfo, buffer, failure};
	return failure;
}

int TulBusManagerModbus::writeOnce(const DataPortInfo* pInfo, const OctetBuffer& buffer)
{
	int functionCode = 0;
	int address = 0;
	const int prepared = prepareTransfer(pInfo, functionCode, address);
	if (prepared < 0)
		return prepared;

	const int octets = pInfo->byteSpan();
	if (buffer.size() != static_cast<std::size_t>(octets))
	{
		throw Poco::RangeException(Message2(NO_DEFINITION, static_cast<unsigned int>(buffer.size()), octets).exMsg(),
			ERROR_WRITE_LENGTH);
	}

	OctetBuffer wire(buffer);
	reorderBeforeWrite(*pInfo, wire);
	std::vector<std::uint8_t> raw;
	if (functionCode == DataPortInfoModbus::READ_COILS)
	{
		// One coil per octet (any value but 0 sets it), packed eight to an octet, the first in the lowest bit.
		raw = request(slaveOf(pInfo), WRITE_MULTIPLE_COILS, address, octets);
		raw.push_back(static_cast<std::uint8_t>((octets + 7) / 8));
		raw.resize(raw.size() + static_cast<std::size_t>((octets + 7) / 8), 0);
		for (int i = 0; i < octets; ++i)
		{
			if (wire[static_cast<std::size_t>(i)] != 0)
				raw[7 + static_cast<std::size_t>(i / 8)] = static_cast<std::uint8_t>(raw[7 + static_cast<std::size_t>(i / 8)] | 1 << (i % 8));
		}
	}
	else if (functionCode == DataPortInfoModbus::READ_HOLDING_REGISTERS)
	{
		const int count = octets / 2;
		raw = request(slaveOf(pInfo), WRITE_MULTIPLE_REGISTERS, address, count);
		raw.push_back(static_cast<std::uint8_t>(count * 2));
		for (int i = 0; i < count; ++i)
		{
			// The words in the processor's own octet order, as reads deliver them.
			std::uint16_t value = 0;
			std::memcpy(&value, wire.begin() + 2 * i, 2);
			appendWord(raw, value);
		}
	}
	else
	{
		// Discrete inputs and input registers are read-only in Modbus.
		throw Poco::InvalidArgumentException(Message2(NO_DEFINITION, functionCode).exMsg(), ERROR_WRITE_FUNCTION);
	}

	std::vector<std::uint8_t> data;
	int result = exchange(raw, data);
	// The answer repeats the address and count written.
	if (result == 0 && (data.size() != 4 || word(data, 0) != word(raw, 2) || word(data, 2) != word(raw, 4)))
		result = outOfStep();
	if (result < 0)
	{
		dropConnectionAfter(errno, pInfo->timeout_read);
		std::string hex;
		logKeepingErrno(Message2(LOG_WRITE_FAILED, result, pInfo->id_dv_port, address, functionCode, buffer.getHexString(hex, false)));
		return -1;
	}
	return 0;
}

void TulBusManagerModbus::reorderAfterRead(const DataPortInfo& info, OctetBuffer& buffer)
{
	if (!reordered(info, buffer))
		return;
	if (buffer.size() % 2 == 0 && info.swap_bytes_in_word)
		swapOctetsInWords(buffer);
	if (!info.msb_first && buffer.size() == 4)
		swapWords(buffer);
}

void TulBusManagerModbus::reorderBeforeWrite(const DataPortInfo& info, OctetBuffer& buffer)
{
	if (!reordered(info, buffer))
		return;
	// A whole value comes encoded in the port's own octet order; reads deliver the most
	// significant octet first. A bit field comes as register content in read order already.
	if (!info.mask && !info.msb_first)
		std::reverse(buffer.begin(), buffer.end());
	if (!info.msb_first && buffer.size() == 4)
		swapWords(buffer);
	if (buffer.size() % 2 == 0 && info.swap_bytes_in_word)
		swapOctetsInWords(buffer);
}

} } } } // namespace ZT::Peripherals::Bus::Modbus
