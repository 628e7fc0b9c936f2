//
// LineFileTest.cpp
//
// The line-file models: what a file becomes when it is read and written back, and when the write is refused.
//

#include "BoardTree.h"

#include "WS/NTP/CrontabFileConfiguration.h"
#include "WS/NTP/NTPFileConfiguration.h"
#include "WS/Network/DDNSFileConfiguration.h"
#include "WS/Network/DHCPFileConfiguration.h"
#include "WS/Network/InterfaceFileConfiguration.h"
#include "WS/Network/WvDialFileConfiguration.h"

#include <Poco/Exception.h>
#include <Poco/File.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace ZT::TovakWeb;
using ZT::Test::BoardTree;

namespace {

// Each value stands for one model class in load(). WVDIAL has no case of its own there and is
// served by the default branch, so a value added here without a case would silently be read as a
// dialer file.
enum Model { NTP_DEFAULTS, DDNS, CRONTAB, WVDIAL, DHCP, INTERFACES };

LineFileConfiguration::Ptr load(Model model, const std::string& text)
{
	// The stream dies when load() returns, so a model has to take in all its lines during
	// construction.
	std::istringstream in(text);
	switch (model)
	{
	case NTP_DEFAULTS: return LineFileConfiguration::Ptr(new NTP::NTPFileConfiguration(in));
	case DDNS: return LineFileConfiguration::Ptr(new Network::DDNSFileConfiguration(in));
	case CRONTAB: return LineFileConfiguration::Ptr(new NTP::CrontabFileConfiguration(in));
	case DHCP: return LineFileConfiguration::Ptr(new Network::DHCPFileConfiguration(in));
	case INTERFACES: return LineFileConfiguration::Ptr(new Network::InterfaceFileConfiguration(in));
	default: return LineFileConfiguration::Ptr(new Network::WvDialFileConfiguration(in));
	}
}

struct RoundTrip
{
	const char* name;
	Model model;
	const char* input;
	// Runs between loading and saving. It receives the common base type; rows that need
	// insertServer() or insertJob() cast down, which is only valid while the row's model value
	// names that very class.
	std::function<void(LineFileConfiguration&)> change;
	const char* output;
};

void unchanged(LineFileConfiguration&)
{
}

// In normal_form the empty line goes, the blanks around KEY and value and the carriage return are
// cut, and the last line gains its newline: four lines in, three out. The DDNS rows differ, since
// there "KEY = spaced" comes out as it went in. In the DHCP row the changed lease is written
// behind its marker "# 3" and both move below the end line, while "option" becomes "opt" and loses
// the third value x.
const RoundTrip ROUND_TRIPS[] = {
	{"normal_form", NTP_DEFAULTS, "# comment\n\n   KEY = value  \r\n\tOTHER=x", unchanged, "# comment\nKEY=value\nOTHER=x\n"},
	{"whole_value_after_second_equals", DDNS, "PASSWORD=ab=cd==\nHOST=h\n", unchanged, "PASSWORD=ab=cd==\nHOST=h\n"},
	// The DDNS script sources the file: a line that is no assignment stands as it is, and of a key assigned twice
	// the later line is the setting, as for the shell.
	{"line_without_assignment_kept", DDNS, "LONELY\n", unchanged, "LONELY\n"},
	{"same_key_twice_keeps_both_lines", DDNS, "HOST=a\nZONE=z\nHOST=b\n", unchanged, "HOST=a\nZONE=z\nHOST=b\n"},
	{"shell_lines_kept_as_they_stand", DDNS,
		"HOST=old\nexport HOST\n. /etc/default/ddns-extra\nKEY = spaced\nZONE=first\nZONE=second\n2X=y\n",
		[](LineFileConfiguration& m) { m.setString("HOST", "mangle"); },
		"HOST=mangle\nexport HOST\n. /etc/default/ddns-extra\nKEY = spaced\nZONE=first\nZONE=second\n2X=y\n"},
	{"later_assignment_is_the_one_written", DDNS, "ZONE=first\nZONE=second\n",
		[](LineFileConfiguration& m) { m.setString("ZONE", m.getString("ZONE") + "-x"); }, "ZONE=first\nZONE=second-x\n"},
	{"missing_key_added_last", DDNS, "HOST=a\n# end\n", [](LineFileConfiguration& m) { m.setString("USERNAME", "u"); },
		"HOST=a\n# end\nUSERNAME=u\n"},
	{"removed_key_set_again_keeps_its_line", DDNS, "HOST=a\nZONE=z\n",
		[](LineFileConfiguration& m) { m.remove("HOST"); m.setString("HOST", "b"); }, "HOST=b\nZONE=z\n"},
	{"comments_removed", NTP_DEFAULTS, "# a\nK=v\n# b\n", [](LineFileConfiguration& m) { m.remove("comment"); }, "K=v\n"},
	{"server_inserted_last", NTP_DEFAULTS, "# a\nK=v\nL=w\n",
		[](LineFileConfiguration& m) { static_cast<NTP::NTPFileConfiguration&>(m).insertServer("NTPSERVERS", "\"x\""); },
		"# a\nK=v\nL=w\nNTPSERVERS=\"x\"\n"},
	{"crontab_jobs_keep_their_comments", CRONTAB, "SHELL=/bin/sh\n  #*/1 * * * * root x/zt_check_ppp0.sh\n0 3 * * * root zt_ntp_sync # n\n",
		[](LineFileConfiguration& m) { m.setString("zt_check_ppp0", "*/1 * * * * root x/zt_check_ppp0.sh"); },
		"SHELL=/bin/sh\n*/1 * * * * root x/zt_check_ppp0.sh\n0 3 * * * root zt_ntp_sync # n\n"},
	{"crontab_job_added_last", CRONTAB, "# c\nSHELL=/bin/sh\n",
		[](LineFileConfiguration& m) { static_cast<NTP::CrontabFileConfiguration&>(m).insertJob("zt_check_ppp0", " job "); },
		"# c\nSHELL=/bin/sh\njob\n"},
	{"dialer_sections", WVDIAL, "# dialer\n\n[Dialer pin]\nInit1=ATZ\n[Dialer primary]   \n  Init3 = AT+CGDCONT=1,\"IP\",\"a=b\"\n",
		[](LineFileConfiguration& m) { m.setString("Dialer pin.Init1", "AT+CPIN=\"1\""); },
		"# dialer\n[Dialer pin]\nInit1 = AT+CPIN=\"1\"\n[Dialer primary]\nInit3 = AT+CGDCONT=1,\"IP\",\"a=b\"\n"},
	{"dialer_settings_added_into_their_sections", WVDIAL, "[Dialer primary]\nPhone=1\n# next\n[Dialer b]\nX=1\n",
		[](LineFileConfiguration& m)
		{
			// Lands behind "Phone = 1" and before "# next", because a comment after a section's
			// last setting stays with the header that follows it.
			m.setString("Dialer primary.Username", "u");
			// No such section exists yet, so its header is written at the end of the file with the
			// setting below it.
			m.setString("Dialer new.Init1", "i");
			// Comes after another section was added, yet has to go back into the first one, behind
			// Username.
			m.setString("Dialer primary.Password", "p");
		},
		"[Dialer primary]\nPhone = 1\nUsername = u\nPassword = p\n# next\n[Dialer b]\nX = 1\n[Dialer new]\nInit1 = i\n"},
	{"dhcp_leases_after_their_markers", DHCP,
		"# range\nstart\t192.168.1.100\n# 3\nstatic_lease 00:11:22:33:44:55 192.168.1.20\noption dns 8.8.8.8 8.8.4.4 x\nend 192.168.1.149\n",
		[](LineFileConfiguration& m) { m.setString("host.3", "00:11:22:33:44:55 192.168.1.30"); },
		"# range\nstart 192.168.1.100\nopt dns 8.8.8.8 8.8.4.4\nend 192.168.1.149\n# 3\nstatic_lease 00:11:22:33:44:55 192.168.1.30\n"},
	{"interfaces_by_interface", INTERFACES,
		"# loopback\nauto lo\niface lo inet loopback\n\niface eth0 inet static\n    address 10.0.0.2\n\tnetmask 255.0.0.0\n",
		[](LineFileConfiguration& m) { m.setString("eth0.address", "10.0.0.3"); },
		"# loopback\nauto lo\niface lo inet loopback\niface eth0 inet static\naddress 10.0.0.3\nnetmask 255.0.0.0\n"},
};

class LineFileRoundTrip: public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(LineFileRoundTrip, WritesTheFileInItsNormalForm)
{
	const RoundTrip& c = GetParam();
	LineFileConfiguration::Ptr pModel = load(c.model, c.input);
	c.change(*pModel);
	std::ostringstream out;
	pModel->save(out);
	EXPECT_EQ(c.output, out.str());
}

INSTANTIATE_TEST_SUITE_P(Models, LineFileRoundTrip, ::testing::ValuesIn(ROUND_TRIPS),
	[](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

TEST(LineFileTest, KeysOfTheCrontab)
{
	LineFileConfiguration::Ptr pModel = load(CRONTAB, "# a\nSHELL=/bin/sh\nPATH=/bin\n#*/1 zt_check_ppp0\n\nMAILTO=x\n");
	// A job is found by the name of its script even when its line is commented out, so a job that
	// is switched off can be switched on through the same key.
	EXPECT_TRUE(pModel->has("zt_check_ppp0"));
	EXPECT_EQ("#*/1 zt_check_ppp0", pModel->getString("zt_check_ppp0"));
	Poco::Util::AbstractConfiguration::Keys keys;
	pModel->keys("key", keys);
	// The numbers count the lines that are not empty: the comment is 1, SHELL 2, PATH 3, the job 4
	// and MAILTO 5. Comment and job have keys of their own, which leaves 002, 003 and 005 here.
	EXPECT_EQ((Poco::Util::AbstractConfiguration::Keys{"002", "003", "005"}), keys);
	pModel->keys("", keys = {});
	EXPECT_EQ((Poco::Util::AbstractConfiguration::Keys{"comment", "key", "zt_check_ppp0"}), keys);
}

TEST(LineFileTest, TheFileIsRewrittenOnlyWhenItCouldBeRead)
{
	BoardTree board;
	const std::string crontab = board.path("root/etc/crontab");
	const std::string original = BoardTree::readFile(crontab);

	NTP::CrontabFileConfiguration::Ptr pRead(new NTP::CrontabFileConfiguration);
	pRead->save();
	// The expected text is the original with its first empty line taken out: "a\n\nb" becomes "a"
	// plus "\nb". The board's crontab therefore has to hold exactly one empty line and otherwise
	// be in normal form.
	EXPECT_EQ(original.substr(0, original.find("\n\n")) + original.substr(original.find("\n\n") + 1),
		BoardTree::readFile(crontab));

	// Unreadable when it was loaded: nothing of the file is in the model, so nothing is written.
	Poco::File(crontab).remove();
	// A directory of the same name makes reading fail for root as well, which taking away file
	// permissions would not.
	Poco::File(crontab).createDirectory();
	NTP::CrontabFileConfiguration::Ptr pUnreadable(new NTP::CrontabFileConfiguration);
	// The good file is back before save(), so only what the model remembers from loading can stop
	// the write.
	Poco::File(crontab).remove();
	BoardTree::writeFile(crontab, original);
	EXPECT_THROW(pUnreadable->save(), Poco::FileAccessDeniedException);
	EXPECT_EQ(original, BoardTree::readFile(crontab));

	// A missing file is not created.
	Poco::File(crontab).remove();
	NTP::CrontabFileConfiguration::Ptr pMissing(new NTP::CrontabFileConfiguration);
	// Gives the model something to write, so that the refusal cannot be put down to an empty
	// model.
	pMissing->insertJob("zt_check_ppp0", "job");
	EXPECT_THROW(pMissing->save(), Poco::FileNotFoundException);
	EXPECT_FALSE(Poco::File(crontab).exists());
}

} // namespace
