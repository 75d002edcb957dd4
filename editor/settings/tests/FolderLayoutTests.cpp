/*
 * Checks where the program's folders lie and which web settings it accepts. The layout tests hand
 * explicit base folders to the computation and compare full paths, then compare the process-wide
 * layout with the environment and with Config. The web tests write deployment.json files into
 * temporary folders and read them back while environment variables are set and unset, so the order
 * environment, settings folder, installation folder shows value by value. Those variables belong
 * to the whole process, so each web test clears the ones it checks before its first read.
 */
#include "editor/settings/Config.h"
#include "editor/settings/FolderLayout.h"
#include "editor/settings/WebConfiguration.h"

#include "engine/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// Gathers the layout's paths, the two font files included, so that one loop can check them. The
// list is kept by hand: a path added to FolderLayout but not here would escape the test of missing
// bases.
std::vector<juce::File> everyFolder(const FolderLayout& l)
{
    return {l.InstallFolder,       l.SingerDictionaryFolder,
            l.ReporterFolder,      l.ThirdPartyDocsFolder,
            l.UiFontFile,          l.UiBoldFontFile,
            l.AppDataFolder,       l.SettingsFolder,
            l.OldSettingsFolder,   l.SingerVoicesFolder,
            l.SingerVocoderFolder, l.TalkerVoicesFolder,
            l.TalkerVocoderFolder, l.HostFolder,
            l.DocumentsFolder,     l.FreezeFolder,
            l.DownloadFolder};
}

} // namespace

TEST(FolderLayout, EachDeliverableHasItsSettingsFolderAndComputingCreatesNothing)
{
    const hvsinger2::test::TempFolder temp("layout");
    // The test never creates this child itself. Any folder made below it would have to make it
    // too, which is what the last check of the test looks for.
    const auto base = juce::File(temp.Path()).getChildFile("bases");
    // The bases go by position: shared data, configuration, documents, home. Home is the parent of
    // the other three here, so a path built from the wrong base shows up as a different text.
    const FolderBases bases{base.getChildFile("share").getFullPathName(), base.getChildFile("config").getFullPathName(),
                            base.getChildFile("Documents").getFullPathName(), base.getFullPathName()};
    const auto host = FolderLayout::make(bases, SettingsWord::host);
    const auto singer = FolderLayout::make(bases, SettingsWord::singer);
    const auto config = base.getChildFile("config");
    const auto documents = base.getChildFile("Documents");

    // Host and singer layouts are mixed on purpose: the word changes the settings folders, while
    // the voices, vocoder and host paths come out the same place whichever layout is asked. The
    // singer's HostFolder, for instance, equals the host's SettingsFolder,
    // config/Halvern/Voxtrel/Host.
    const std::vector<std::pair<juce::File, juce::String>> expected{
        {host.SettingsFolder, config.getChildFile("Halvern/Voxtrel/Host").getFullPathName()},
        {singer.SettingsFolder, config.getChildFile("Halvern/Voxtrel/Singer").getFullPathName()},
        {host.OldSettingsFolder, config.getChildFile("Halvern/Host").getFullPathName()},
        {singer.OldSettingsFolder, config.getChildFile("Halvern/Singer").getFullPathName()},
        {singer.SingerVoicesFolder, config.getChildFile("Halvern/Voxtrel/voices/Singer").getFullPathName()},
        {host.SingerVocoderFolder, config.getChildFile("Halvern/Voxtrel/voices/Singer/vocoder").getFullPathName()},
        {singer.TalkerVoicesFolder, config.getChildFile("Halvern/Voxtrel/voices/Talker").getFullPathName()},
        {singer.HostFolder, config.getChildFile("Halvern/Voxtrel/Host").getFullPathName()},
        {host.FreezeFolder, documents.getChildFile("Halvern/Freeze").getFullPathName()},
        {host.DownloadFolder, documents.getChildFile("Halvern/Voxtrel").getFullPathName()},
        {host.DocumentsFolder, documents.getFullPathName()},
        {host.SingerDictionaryFolder, base.getChildFile("share/Halvern/Voxtrel/dic/Singer").getFullPathName()},
        {host.ReporterFolder, base.getChildFile("share/Halvern/Voxtrel/reporter").getFullPathName()},
        {host.ThirdPartyDocsFolder, base.getChildFile("share/Halvern/Voxtrel/docs/third-party").getFullPathName()},
    };
    for (const auto& [folder, path] : expected)
        EXPECT_EQ(folder.getFullPathName(), path);
    // An absolute documents base is enough, so home may be empty. The result has no Voxtrel level,
    // unlike DownloadFolder.
    EXPECT_EQ(FolderLayout::deliverableDocumentsFolder(documents.getFullPathName(), {}, SettingsWord::singer),
              documents.getChildFile("Halvern/Singer"));
    EXPECT_FALSE(base.exists()) << "computing the layout creates no folder";
}

TEST(FolderLayout, MissingBasesFallBackToHomeAndNeverBecomeRelative)
{
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("some-home");
    // Three ways for a base to be unusable: empty, relative, and starting with a tilde, which is
    // not expanded. Each is replaced by home itself, so the freeze folder becomes
    // some-home/Halvern/Freeze and not some-home/Documents/Halvern/Freeze.
    const auto fallback =
        FolderLayout::make({"", "relative/config", "~/Documents", home.getFullPathName()}, SettingsWord::host);
    EXPECT_EQ(fallback.InstallFolder, home.getChildFile("Halvern/Voxtrel"));
    EXPECT_EQ(fallback.SettingsFolder, home.getChildFile("Halvern/Voxtrel/Host"));
    EXPECT_EQ(fallback.FreezeFolder, home.getChildFile("Halvern/Freeze"));

    // Without an absolute home there is nothing left to fall back on; a relative home counts as
    // missing. The paths must then be the empty juce::File, since a relative one would depend on
    // the working folder.
    for (const FolderBases& bases : {FolderBases{}, FolderBases{"", "", "", "relative"}})
    {
        const auto nowhere = FolderLayout::make(bases, SettingsWord::singer);
        for (const auto& folder : everyFolder(nowhere))
            EXPECT_EQ(folder, juce::File()) << folder.getFullPathName();
        EXPECT_EQ(FolderLayout::deliverableDocumentsFolder(bases.documents, bases.home, SettingsWord::singer),
                  juce::File());
    }
}

TEST(FolderLayout, ProcessLayoutComesFromTheEnvironmentAndTheBuildsInstallation)
{
    // The test environment gives HOME and XDG_CONFIG_HOME a fresh folder each.
    const auto& layout = FolderLayout::process();
    // An unset variable is read as empty text, which skips the path check below but not the rest
    // of the test.
    const juce::String configHome = std::getenv("XDG_CONFIG_HOME") != nullptr ? std::getenv("XDG_CONFIG_HOME") : "";
    if (configHome.isNotEmpty())
    {
        EXPECT_EQ(layout.SettingsFolder, juce::File(configHome).getChildFile("Halvern/Voxtrel/Host"));
    }
    EXPECT_EQ(FolderLayout::processSettingsWord(), SettingsWord::host);
    // By now the word is settled as host, so the request for another one is refused and the return
    // value says so.
    EXPECT_FALSE(FolderLayout::fixSettingsWord(SettingsWord::singer)) << "the word is fixed once";
    // From the build tree, the dictionaries are the source tree's, as voxtrel-render reads them.
    EXPECT_TRUE(layout.SingerDictionaryFolder.getChildFile("japanese.utf_8.table").existsAsFile())
        << layout.SingerDictionaryFolder.getFullPathName();
    // Config must hand out the same folders as the process layout, or parts of the program would
    // read and write in different places.
    EXPECT_EQ(Config::getInstance().getSingerDictionaryFolder(), layout.SingerDictionaryFolder);
    EXPECT_EQ(Config::getInstance().getSettingsFolder(), layout.SettingsFolder);
}

TEST(WebConfiguration, ComesFromTheEnvironmentThenTheSettingsThenTheInstallation)
{
    const hvsinger2::test::TempFolder temp("web");
    const juce::File base(temp.Path());
    const auto settings = base.getChildFile("settings");
    const auto install = base.getChildFile("install");
    // Asserted, because the files written further down need both folders.
    ASSERT_TRUE(settings.createDirectory() && install.createDirectory());
    ::unsetenv("VOXTREL_WEB_BASE_URL");
    ::unsetenv("VOXTREL_WEB_CREDENTIAL");

    // With no source at all the values are empty texts and not an error. The address is empty too,
    // and not the bare path /api/v1, so a caller can test it for emptiness.
    auto none = WebConfiguration::read(settings, install);
    EXPECT_EQ(none.baseUrl, "");
    EXPECT_EQ(none.credential, "");
    EXPECT_EQ(none.address("/api/v1"), "");

    ASSERT_TRUE(
        install.getChildFile("deployment.json").replaceWithText(R"({"web_base_url": "https://install.example.invalid/",
                                         "web_credential": "abcdef:Gh7!kL2#mN9q"})"));
    ASSERT_TRUE(
        settings.getChildFile("deployment.json").replaceWithText(R"({"web_base_url": "https://settings.example.invalid",
                                         "web_credential": "ABCDEF:too-short"})"));
    // The choice is made per value, not per file. Both files give an acceptable URL, so the
    // settings folder wins; its credential is malformed, so the search goes on to the
    // installation's.
    auto fromFiles = WebConfiguration::read(settings, install);
    EXPECT_EQ(fromFiles.baseUrl, "https://settings.example.invalid");
    EXPECT_EQ(fromFiles.credential, "abcdef:Gh7!kL2#mN9q") << "a malformed credential counts as none";

    ::setenv("VOXTREL_WEB_BASE_URL", "https://environment.example.invalid", 1);
    ::setenv("VOXTREL_WEB_CREDENTIAL", "zyxwvu:0123456789ab", 1);
    // The environment now overrides both files, and address() appends the path to the base as it
    // stands.
    auto fromEnvironment = WebConfiguration::read(settings, install);
    EXPECT_EQ(fromEnvironment.address("/download/"), "https://environment.example.invalid/download/");
    EXPECT_EQ(fromEnvironment.credential, "zyxwvu:0123456789ab");
    ::unsetenv("VOXTREL_WEB_BASE_URL");
    ::unsetenv("VOXTREL_WEB_CREDENTIAL");

    // One defect each: five characters before the colon, a hyphen for the colon, eleven characters
    // after it, a blank among the twelve. All but the third are 19 characters long like a good
    // one, so checking the length alone would let them through.
    for (const char* bad : {"abcde:0123456789abc", "abcdef-0123456789ab", "abcdef:0123456789a", "abcdef:01234 6789ab"})
        EXPECT_FALSE(WebConfiguration::isValidCredential(bad)) << bad;
}

TEST(WebConfiguration, TakesOnlyHttpsBasesAndAllFiveResponseKeys)
{
    // Two wrong schemes, no host, a path straight after the empty host, a blank in the host, and
    // no scheme. A port, as in the line after the loop, is allowed.
    for (const char* base : {"http://service.example.invalid", "ftp://service.example.invalid", "https://",
                             "https:///path", "https://a b", "service.example.invalid"})
        EXPECT_FALSE(WebConfiguration::isValidBaseUrl(base)) << base;
    EXPECT_TRUE(WebConfiguration::isValidBaseUrl("https://service.example.invalid:8443"));

    // A key is 64 hexadecimal digits, here "0a" 32 times. The fifth is in upper case to show that
    // both cases are accepted.
    const auto key = juce::String::repeatedString("0a", 32);
    const auto five = juce::StringArray{key, key, key, key, key.toUpperCase()}.joinIntoString(",");
    EXPECT_TRUE(WebConfiguration::isValidResponseKeys(five));
    // In turn: six keys, four keys, a letter that is no hexadecimal digit, a last key of 63
    // digits, and an empty text.
    for (const auto& bad : {five + "," + key, five.fromFirstOccurrenceOf(",", false, false), five.replace("0a", "0g"),
                            five.dropLastCharacters(1), juce::String()})
        EXPECT_FALSE(WebConfiguration::isValidResponseKeys(bad)) << bad;

    const hvsinger2::test::TempFolder temp("web-keys");
    const juce::File settings(temp.Path());
    const auto ca = settings.getChildFile("ca.pem");
    // The content is no real certificate: the read takes over the path without parsing the file.
    ASSERT_TRUE(ca.replaceWithText("certificates"));
    auto deployment = std::make_unique<juce::DynamicObject>();
    deployment->setProperty("web_base_url", "http://settings.example.invalid");
    // Blanks after the commas are accepted in the file but are gone from the value read, which
    // equals the text without them.
    deployment->setProperty("web_response_keys", five.replace(",", ", "));
    deployment->setProperty("web_ca_file", ca.getFullPathName());
    // A DynamicObject is reference counted, so the unique_ptr has to let go: the temporary var
    // made from the pointer takes it over and deletes it.
    ASSERT_TRUE(settings.getChildFile("deployment.json").replaceWithText(juce::JSON::toString(deployment.release())));
    for (const char* name : {"VOXTREL_WEB_BASE_URL", "VOXTREL_WEB_RESPONSE_KEYS", "VOXTREL_WEB_CA_FILE"})
        ::unsetenv(name);
    const auto read = WebConfiguration::read(settings, {});
    EXPECT_EQ(read.baseUrl, "") << "an http base counts as none";
    EXPECT_EQ(read.responseKeys, five);
    EXPECT_EQ(read.caFile, ca);

    ::setenv("VOXTREL_WEB_RESPONSE_KEYS", "00", 1);
    ::setenv("VOXTREL_WEB_CA_FILE", "relative/ca.pem", 1);
    // A bad value in the environment does not hide a good one in the file. Here "00" is too short
    // for a key list and the certificate path is relative, so both values come from
    // deployment.json again.
    const auto fallback = WebConfiguration::read(settings, {});
    EXPECT_EQ(fallback.responseKeys, five) << "malformed keys in the environment count as none";
    EXPECT_EQ(fallback.caFile, ca);
    for (const char* name : {"VOXTREL_WEB_RESPONSE_KEYS", "VOXTREL_WEB_CA_FILE"})
        ::unsetenv(name);
}

TEST(WebConfiguration, CrashReportDsnsPerDeliverableFromTheEnvironmentThenTheFiles)
{
    const hvsinger2::test::TempFolder temp("dsn");
    const juce::File base(temp.Path());
    const auto settings = base.getChildFile("settings");
    const auto install = base.getChildFile("install");
    ASSERT_TRUE(settings.createDirectory() && install.createDirectory());
    ::unsetenv("VOXTREL_CRASH_REPORT_DSN");
    using D = CrashReportDeliverable;
    EXPECT_EQ(WebConfiguration::read(settings, install).crashReportDsn(D::standalone), "");

    ASSERT_TRUE(install.getChildFile("deployment.json")
                    .replaceWithText(R"({"crash_report_dsn": {"standalone": "https://k1@install.invalid/1",
                                         "instrument": "https://k2@install.invalid/2",
                                         "effect": "http://k3@install.invalid/3"}})"));
    ASSERT_TRUE(settings.getChildFile("deployment.json")
                    .replaceWithText(R"({"crash_report_dsn": {"standalone": "https://k9@settings.invalid/9",
                                         "extension": "https://k4@settings.invalid:8443/4"}})"));
    // The two files are merged per deliverable: standalone is in both and comes from the settings
    // folder, instrument is missing there and comes from the installation. The effect's http
    // address is dropped, and nothing else supplies one.
    const auto fromFiles = WebConfiguration::read(settings, install);
    EXPECT_EQ(fromFiles.crashReportDsn(D::standalone), "https://k9@settings.invalid/9");
    EXPECT_EQ(fromFiles.crashReportDsn(D::instrument), "https://k2@install.invalid/2");
    EXPECT_EQ(fromFiles.crashReportDsn(D::effect), "") << "only https DSNs are taken";
    EXPECT_EQ(fromFiles.crashReportDsn(D::extension), "https://k4@settings.invalid:8443/4");

    ::setenv("VOXTREL_CRASH_REPORT_DSN", "https://k0@environment.invalid/5", 1);
    const auto fromEnvironment = WebConfiguration::read(settings, install);
    // One variable serves every deliverable, the effect included, for which the files give nothing
    // usable.
    for (const auto deliverable : {D::standalone, D::instrument, D::effect, D::extension})
        EXPECT_EQ(fromEnvironment.crashReportDsn(deliverable), "https://k0@environment.invalid/5");
    ::setenv("VOXTREL_CRASH_REPORT_DSN", "not a dsn", 1);
    EXPECT_EQ(WebConfiguration::read(settings, install).crashReportDsn(D::standalone), "https://k9@settings.invalid/9");
    ::unsetenv("VOXTREL_CRASH_REPORT_DSN");
}
