-- The patch package the program carries: its summary information (target product codes
-- and patch code), the version it brings, its feature table and its custom action.
CREATE TABLE _SummaryInformation (PropertyId INTEGER PRIMARY KEY, Value);
INSERT INTO _SummaryInformation VALUES (7, '{5783F2D7-0213-0409-0000-0060B0CE6BBA};{5783F2D7-0213-0407-0000-0060B0CE6BBA}');
INSERT INTO _SummaryInformation VALUES (9, '{0F5C4A2E-7B1D-4E2A-9C3B-72020002AB01}');
CREATE TABLE Property (Property TEXT PRIMARY KEY, Value TEXT);
INSERT INTO Property VALUES ('ProductVersion', '7.2.0.2');
INSERT INTO Property VALUES ('PatchTitle', 'Service Pack 2');
CREATE TABLE NrvnPatchedFeature (Feature TEXT, Kind INTEGER);
INSERT INTO NrvnPatchedFeature VALUES ('Core', 0);
INSERT INTO NrvnPatchedFeature VALUES ('Standards', 0);
INSERT INTO NrvnPatchedFeature VALUES ('Samples', 1);
CREATE TABLE CustomAction (Action TEXT PRIMARY KEY, Source TEXT, Target TEXT);
INSERT INTO CustomAction VALUES ('SetPatchFeatures', 'mendrelact', 'SetPatchFeatures');
