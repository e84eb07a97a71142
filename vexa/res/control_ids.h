#pragma once
// The controls of each dialog, one enum per template. Two dialogs may give
// one number to different controls (1071 is a tolerance in Open Files and the
// chooser in View Output File), so a name is read with its dialog's
// namespace. The numbers never change: stored settings and the scripted
// tests address controls by them. The standard OK and Cancel buttons use
// ui::kIdOk and ui::kIdCancel.
namespace vexa::res {

// Template 100: the About box.
namespace about {
enum Control : int {
    kLogo = 140,
    kAppName = 1017,
    kVersion = 1021,
    kCompany = 1000,
    kUser = 1001,
    kSystemInfo = 1025,
};
}  // namespace about

// Template 101: the main form.
namespace form {
enum Control : int {
    // "Configuration"
    kSource = 1004,
    kLog = 1006,
    kVersionInfo = 1092,
    kSelectedChannel = 1019,
    kDataType = 1029,
    // "Progress": the all-channel column, then the selected channel's
    kIrigTime = 1037,
    kRelTime = 1008,
    kSelectedHeading = 1032,
    kPacketCountAll = 1026,
    kPacketCountSelected = 1030,
    kPacketSeqAll = 1010,
    kPacketSeqSelected = 1034,
    kEfficiencyAll = 1012,
    kEfficiencySelected = 1035,
    // "Error Count"
    kTmatsErrors = 1059,
    kSyncErrors = 1047,
    kSequenceErrors = 1048,
    kPacketLenErrors = 1049,
    kDataLenErrors = 1050,
    kDataErrors = 1051,
    kTimeErrors = 1052,
    kOverflowErrors = 1053,
    kConsistencyErrors = 1061,
    kSimDataErrors = 1062,
    kInvalidTimeErrors = 1025,
    kHdrChecksumErrors = 1041,
    kDataChecksumErrors = 1065,
    kDataVersionErrors = 1066,
    kValidate = 1069,
    kStop = 1070,
    kReset = 1068,
    // The hidden icon buttons nothing visible reaches.
    kStopRewind = 1024,
    kToggleListing = 1013,
    kPlay = 1014,
    kPause = 1015,
    kToggleScan = 1016,
};
}  // namespace form

// Template 145: Open Files.
namespace open_files {
enum Control : int {
    kOpenDisk = 1095,
    kOpenRmm = 1094,
    kSourceDirKind = 1083,
    kSourceDir = 1022,
    kBrowseSourceDir = 1025,
    kSourceFileKind = 1084,
    kSourceFile = 1016,
    kBrowseSourceFile = 1023,
    kTmatsFile = 1028,
    kBrowseTmats = 1029,
    kOutputDir = 1026,
    kBrowseOutputDir = 1027,
    kOutputFile = 1085,
    kChannelList = 1042,
    kDetails = 1052,
    // "Packet Data Validation"
    kBodyChecks = 1059,
    kSimulatedPcm = 1061,
    kSimulated1553 = 1067,
    kMaxErrorsPerPacketLabel = 1064,
    kMaxErrorsPerPacket = 1062,
    kMaxErrorsPerChannelLabel = 1065,
    kMaxErrorsPerChannel = 1063,
    // "Time Error Tolerance (msec)"
    kIntraPacketTolerance = 1071,
    kTimePacketTolerance = 1069,
    // The output file's format
    kAllPackets = 1051,
    kVerbose = 1075,
    kSpaceDelimited = 1076,
    kMaxSameError = 1074,
};
}  // namespace open_files

// Template 149: Channel Details.
namespace channel_details {
enum Control : int {
    kProgramName = 1053,
    kChannelTotal = 1055,
    kSheet = 1058,
    kOk = 2,  // ends the dialog as Cancel does
    // Labels the template keeps hidden and nothing fills.
    kHiddenLabel1 = 1077,
    kHiddenLabel2 = 1078,
    kHiddenLabel3 = 1056,
    kHiddenLabel4 = 1057,
    kHiddenLabel5 = 1054,
};
}  // namespace channel_details

// Template 153: View Output File, the chooser among a run's files.
namespace view_output {
enum Control : int {
    kChooser = 1071,
    kOpen = 1072,  // "OK": opens the chosen file and leaves the dialog open
    kCancel = 8,
};
}  // namespace view_output

// Template 156: Select Directory.
namespace select_dir {
enum Control : int {
    kPathText = 1086,
    kTree = 1085,
};
}  // namespace select_dir

// Template 158: View Files.
namespace view_files {
enum Control : int {
    kFileList = 1091,
    kView = 1089,
};
}  // namespace view_files

}  // namespace vexa::res
