//
// PostHandlerJaws.cpp
//
// POST /bacnetws/jaws: a client's text kept in a file of its own, named by the second it arrived (and a number
// for the texts after the first of that second).
//

#include "WS/BACnetWS/Core/PostHandler.h"

#include "WS/BACnetWS/Core/Errors.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/DirectoryIterator.h>
#include <Poco/Environment.h>
#include <Poco/Exception.h>
#include <Poco/Path.h>
#include <Poco/String.h>
#include <Poco/Timestamp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

const std::uint64_t PostHandler::JAWS_DIRECTORY_LIMIT = 16 * 1024 * 1024;

namespace
{
	/// The most texts kept from one second; more are refused.
	const unsigned int JAWS_FILES_PER_SECOND = 999;
}

namespace
{
	/// The text with every CR LF and every lone CR made a LF.
	std::string withLineFeeds(const std::string& text)
	{
		std::string out;
		out.reserve(text.size());
		for (std::size_t i = 0; i < text.size(); ++i)
		{
			if (text[i] != '\r')
				out += text[i];
			else
			{
				out += '\n';
				if (i + 1 < text.size() && text[i + 1] == '\n')
					++i;
			}
		}
		return out;
	}

	/// Octets held by the regular files of the directory.
	std::uint64_t directorySize(const Poco::Path& directory)
	{
		std::uint64_t total = 0;
		for (Poco::DirectoryIterator it(directory), end; it != end; ++it)
		{
			struct stat status;
			if (::lstat(it->path().c_str(), &status) == 0 && S_ISREG(status.st_mode))
				total += static_cast<std::uint64_t>(status.st_size);
		}
		return total;
	}

	/// Writes all of the text to the descriptor; false on any failure.
	bool writeAll(int fd, const std::string& text)
	{
		std::size_t done = 0;
		while (done < text.size())
		{
			const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0)
				return false;
			done += static_cast<std::size_t>(n);
		}
		return ::fsync(fd) == 0;
	}
}

void PostHandler::jaws(std::string& /*path*/, std::string& /*query*/, Poco::Net::HTTPServerResponse& response)
{
	try
	{
		// The name comes from the clock alone (20211015T123456Z), never from the request.
		std::string stamp = Poco::DateTimeFormatter::format(Poco::Timestamp(), Poco::DateTimeFormat::ISO8601_FORMAT);
		stamp = Poco::remove(Poco::remove(Poco::remove(stamp, '-'), ':'), '+');
		Poco::Path directory(Poco::Environment::get("TOVAK_DB"));
		directory.makeDirectory();
		directory.pushDirectory("jaws");

		const std::string text = withLineFeeds(requestBody);
		// The directory fills at most to its limit: a client posting every second must not fill the disk
		// that holds the configuration database.
		if (directorySize(directory) + text.size() > JAWS_DIRECTORY_LIMIT)
		{
			std::cout << "Jaws can not eat!" << std::flush;
			Errors::sendPayloadTooLarge(options, response, static_cast<std::streamsize>(text.size()),
				static_cast<std::streamsize>(JAWS_DIRECTORY_LIMIT));
			return;
		}
		// Each text gets a file of its own, created only when not there yet: the first of a second is named
		// by the second alone, the ones after it in the same second by a number after it (jaws…Z_1.txt).
		std::string file;
		int fd = -1;
		for (unsigned int number = 0; fd < 0 && number <= JAWS_FILES_PER_SECOND; ++number)
		{
			Poco::Path candidate(directory);
			candidate.setFileName("jaws" + stamp + (number == 0 ? std::string() : "_" + std::to_string(number)) + ".txt");
			file = candidate.toString();
			fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0640);
			if (fd < 0 && errno != EEXIST)
				throw Poco::FileException("cannot create", file);
		}
		if (fd < 0)
			throw Poco::FileExistsException("no free name in this second", file);
		const bool written = writeAll(fd, text);
		::close(fd);
		if (!written)
		{
			::unlink(file.c_str());
			throw Poco::WriteFileException(file);
		}
		response.setStatus(Poco::Net::HTTPResponse::HTTP_OK);
		response.setContentType("text/plain");
		response.setContentLength(0);
		response.send();
	}
	catch (const Poco::Exception&)
	{
		std::cout << "Jaws can not eat!" << std::flush;
		Errors::sendErrorWriteFailed(options, response);
	}
}

} } } // namespace ZT::TovakWeb::BACnetWS
